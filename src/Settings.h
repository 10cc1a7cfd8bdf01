// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGS_H
#define SETTINGS_H

#include "DesktopMode.h"

#include <QByteArray>
#include <QString>

// The program's settings: the keys, where they are read from and where they are written.
//
// On the handset there is one file, install root + "Telvessa.ini". In desktop mode the user's
// own file, $XDG_CONFIG_HOME/telvessa/Telvessa.ini, is read after it and its entries win; every
// write goes to the user's file and the install tree is never written.
namespace Settings {

inline constexpr char FileName[] = "Telvessa.ini";
inline constexpr char UserFolder[] = "telvessa"; // under the user's configuration folder

inline constexpr char MainGroup[] = "Main";
inline constexpr char AudioKey[] = "Audio";   // blank-separated audio file patterns
inline constexpr char VideoKey[] = "Video";   // blank-separated video file patterns
inline constexpr char MaxCpuKey[] = "maxCPU"; // boolean: CPU boost while playing
inline constexpr char AudioDefault[] = "*.mp3";
inline constexpr char VideoDefault[] = "*.avi";
inline constexpr bool MaxCpuDefault = true;

inline constexpr char DesktopGroup[] = "Desktop";
inline constexpr char EnabledKey[] = "Enabled";       // true, false or auto (the default)
inline constexpr char LastFolderKey[] = "LastFolder"; // the folder of the file chosen last

inline constexpr char HandsetStartFolder[] = "/mmc/mmca1";

// The install root, ending in "/"; set once at start-up before any other call.
void setInstallRoot(const QString &installRoot);
QString installFile();
// The user's own file (whether or not it exists): under $XDG_CONFIG_HOME when that is an
// absolute path, else under $HOME/.config; empty when HOME is not an absolute path either.
QString userFile();

// The settings of one install tree (whose file is installRoot + "Telvessa.ini") together with
// the user's own file in desktop mode.
class Store
{
public:
    explicit Store(const QString &installRoot);

    // A stored value, or defaultValue; in desktop mode the user's file wins.
    QString readEntry(const char *group, const char *key, const QString &defaultValue) const;
    bool readBool(const char *group, const char *key, bool defaultValue) const;

    // Stores a value in the file of the mode (the user's file is created with a short comment
    // header first). False when the file could not be written; it is then left as it was.
    bool writeEntry(const char *group, const char *key, const QString &value) const;
    bool writeBool(const char *group, const char *key, bool value) const;

private:
    QString writableFile() const;
    template <typename Value>
    bool write(const char *group, const char *key, const Value &value) const;

    QString installFile;
};

// The same for the install root given to setInstallRoot().
QString readEntry(const char *group, const char *key, const QString &defaultValue);
bool readBool(const char *group, const char *key, bool defaultValue);
bool writeEntry(const char *group, const char *key, const QString &value);
bool writeBool(const char *group, const char *key, bool value);

// [Desktop] Enabled of the install tree's file.
DesktopMode::Choice desktopChoice();

// The folder the file browser opens in without -d: on the handset the card; in desktop mode
// the folder stored by rememberFolder() if it still exists, else the user's Videos folder if
// it exists, else HOME.
QByteArray startFolder();
// In desktop mode, stores folder (the chosen file's folder) for the next startFolder().
void rememberFolder(const QByteArray &folder);

// Whether start-up should ask Qt for the xcb platform: the desktop mode is not switched off,
// the session is Wayland (WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland) and the user chose
// no platform (no QT_QPA_PLATFORM, no -platform). The player can only draw into an X window.
bool wantsXcb(DesktopMode::Choice choice, bool platformOption);

} // namespace Settings

#endif // SETTINGS_H
