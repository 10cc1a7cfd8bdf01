// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZLNG_H
#define ZLNG_H

#include <QString>

class ZComboBox;

// The user-interface strings of the file open dialog, loaded from a language file
// ("<code>.lng" in the folder "lng" under the install root, "en.lng" as the fallback).
//
// Language files are INI files: group "Menu" holds the strings under the keys below, group
// "Info" the language's display name under "LNG". A missing string takes its key text. Group
// "About" holds the desktop about box's texts.
class ZLng final
{
public:
    // Keys of group "Menu"; each is also the text used when its entry is missing.
    static constexpr const char *KeyPlay = "PLAY";
    static constexpr const char *KeyExit = "EXIT";
    static constexpr const char *KeyAbout = "ABOUT";
    static constexpr const char *KeyMenu = "MENU";
    static constexpr const char *KeyMaxCpu = "MAXCPU";
    // The options menu's soft keys while it is open. Older files lack them: then the English
    // words below are used, not the key texts.
    static constexpr const char *KeySelect = "SELECT";
    static constexpr const char *KeyCancel = "CANCEL";
    static constexpr const char *DefaultSelect = "Select";
    static constexpr const char *DefaultCancel = "Cancel";
    // Group "About": the desktop's about box. A missing entry takes the English text below.
    static constexpr const char *KeyVersion = "VERSION";
    static constexpr const char *KeySummary = "SUMMARY";
    static constexpr const char *KeyLicence = "LICENCE";
    static constexpr const char *KeyPlayer = "PLAYER";
    static constexpr const char *DefaultVersion = "Version";
    static constexpr const char *DefaultSummary =
        "A keypad-driven front end for the MPlayer media player";
    static constexpr const char *DefaultLicence =
        "Free software under the GNU General Public License, version 2 or later "
        "(GPL-2.0-or-later)";
    static constexpr const char *DefaultPlayer = "Player: MPlayer, started in its slave mode";

    // The strings empty but the about box's, which are English; the creator sets ProgDir
    // before the first load.
    ZLng();
    ~ZLng();

    // on: without the handset's system settings file, the desktop's user-interface language
    // stands in for it (the desktop's form); off by default.
    void setLocaleLanguage(bool on) { localeLanguage = on; }

    // Loads the file named after the first two characters of the handset's system language,
    // or "en.lng" when there is no such file. utf8 has no effect: files are read as UTF-8.
    // With setLocaleLanguage(true) and without the handset's system settings file, the
    // desktop's first user-interface language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) is the
    // system language.
    void autoLoadLng(bool utf8);
    // Loads the file fname of the language folder.
    void loadLngFile(QString fname, bool utf8);
    // Inserts the display names of all language files at the top of list, in folder order,
    // and makes the one whose file name is cur the current item.
    void getLngList(ZComboBox *list, QString cur);
    // File name of the language shown as lname, or "" when no language file has that name.
    QString getLngFileName(QString lname);

    // Test seam: the handset's system settings file is read from path instead of its fixed
    // place. The program never calls this; an empty path restores the fixed place.
    static void setSystemConfigPath(const QString &path);
    static QString systemConfigPath();

    QString LNG_PLAY;
    QString LNG_EXIT;
    QString LNG_ABOUT;
    QString LNG_MAXCPU;
    QString LNG_MENU;
    QString LNG_SELECT;
    QString LNG_CANCEL;
    QString LNG_VERSION;
    QString LNG_SUMMARY;
    QString LNG_LICENCE;
    QString LNG_PLAYER;
    QString ProgDir; // the install root, ending in "/"

private:
    QString systemLanguage() const;
    void loadLngFullNameFile(QString fname, bool utf8);

    bool localeLanguage = false;
};

#endif // ZLNG_H
