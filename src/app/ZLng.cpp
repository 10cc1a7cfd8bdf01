// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ZLng.h"

#include "core/ZConfig.h"
#include "handset/ZComboBox.h"

#include <QDebug>
#include <QFile>
#include <QLocale>

#include <dirent.h>

#include <memory>

namespace {
// Picks a language file by the system's language code and fills the LNG_ strings from it, with a
// built-in text for each entry the file lacks. autoLoadLng() gets the code from systemLanguage(),
// builds a path and hands it to loadLngFullNameFile(), which loadLngFile() shares. getLngList()
// and getLngFileName() scan the same folder in opposite directions: one turns files into display
// names, the other a display name back into its file. ProgDir must be set before these calls, as
// their language paths start from it.
constexpr char SystemConfigFile[] = "/ezxlocal/download/appwrite/setup/ezx_system.cfg";
constexpr char SystemGroup[] = "SYS_SYSTEM_SET";
constexpr char LanguageKey[] = "LanguageType";

constexpr char MenuGroup[] = "Menu";
constexpr char InfoGroup[] = "Info";
constexpr char AboutGroup[] = "About";
constexpr char DisplayNameKey[] = "LNG";
constexpr char NoDisplayName[] = "-";
constexpr char LngExtension[] = ".lng";
constexpr char FallbackFile[] = "en.lng";

QString systemConfigOverride;

// Traces are whole lines of plain text: a name with "%" in it is never a format.
void trace(const QString &line)
{
    qDebug().noquote() << line;
}

// Closes the folder on every way out of a scan, the early return in getLngFileName() included.
// unique_ptr skips the deleter for null, so a failed opendir() needs no extra care.
struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle openLngDir(const QString &progDir)
{
    return DirHandle(opendir(QFile::encodeName(progDir + QStringLiteral("/lng")).constData()));
}

// Opens and reads the language file anew on each call, so a scan of the folder costs one file read
// per language.
QString displayName(const QString &progDir, const QString &name)
{
    ZConfig cfg(progDir + QStringLiteral("/lng/") + name, false);
    const QString display =
        cfg.readEntry(QString::fromLatin1(InfoGroup), QString::fromLatin1(DisplayNameKey),
                      QString::fromLatin1(NoDisplayName));
    cfg.flush();
    return display;
}
} // namespace

// Only the about box's texts start filled, so that they have words even when no language file is
// ever loaded.
ZLng::ZLng()
    : LNG_VERSION(QString::fromUtf8(DefaultVersion)),
      LNG_SUMMARY(QString::fromUtf8(DefaultSummary)),
      LNG_LICENCE(QString::fromUtf8(DefaultLicence)), LNG_PLAYER(QString::fromUtf8(DefaultPlayer))
{
}

ZLng::~ZLng() = default;

void ZLng::setSystemConfigPath(const QString &path)
{
    systemConfigOverride = path;
}

QString ZLng::systemConfigPath()
{
    return systemConfigOverride.isEmpty() ? QString::fromLatin1(SystemConfigFile)
                                          : systemConfigOverride;
}

void ZLng::autoLoadLng(bool utf8)
{
    QString code = systemLanguage();
    // "de_DE" becomes "de" and leads to "lng/de.lng"; a code of one character or none is left as
    // it is.
    if (code.length() > 1)
        code.truncate(2);
    trace(QStringLiteral("autoLoadLng: current system lng -") + code);

    // No "/" is put before "lng/" here, so this path relies on ProgDir ending in one. The other
    // paths add their own, and a doubled "/" does no harm.
    const QString candidate =
        ProgDir + QStringLiteral("lng/") + code + QString::fromLatin1(LngExtension);
    if (QFile::exists(candidate)) {
        loadLngFullNameFile(candidate, utf8);
    } else {
        trace(QStringLiteral("autoLoadLng: Not found. Load default lng."));
        loadLngFullNameFile(ProgDir + QStringLiteral("lng/") + QString::fromLatin1(FallbackFile),
                            utf8);
    }
}

QString ZLng::systemLanguage() const
{
    const QString path = systemConfigPath();
    // A desktop has no handset settings: its own user-interface language stands in for them.
    if (localeLanguage && !QFile::exists(path))
        return QLocale::system().uiLanguages().value(0);
    ZConfig system(path, false);
    const QString code = system.readEntry(QString::fromLatin1(SystemGroup),
                                          QString::fromLatin1(LanguageKey), QString());
    system.flush();
    return code;
}

void ZLng::loadLngFile(QString fname, bool utf8)
{
    Q_UNUSED(utf8);
    loadLngFullNameFile(ProgDir + QStringLiteral("/lng/") + fname, true);
}

void ZLng::loadLngFullNameFile(QString fname, bool utf8)
{
    // ZConfig always decodes UTF-8, so the flag selects nothing.
    Q_UNUSED(utf8);
    trace(QStringLiteral("loadLngFile: fname->") + fname);
    ZConfig cfg(fname, false);
    const QString group = QString::fromLatin1(MenuGroup);
    // The key is passed twice, as the name to look up and as the default: a file without "PLAY"
    // makes LNG_PLAY the text "PLAY".
    const auto read = [&cfg, &group](const char *key) {
        return cfg.readEntry(group, QString::fromLatin1(key), QString::fromLatin1(key));
    };
    LNG_PLAY = read(KeyPlay);
    LNG_EXIT = read(KeyExit);
    LNG_ABOUT = read(KeyAbout);
    LNG_MENU = read(KeyMenu);
    LNG_MAXCPU = read(KeyMaxCpu);
    LNG_SELECT =
        cfg.readEntry(group, QString::fromLatin1(KeySelect), QString::fromLatin1(DefaultSelect));
    LNG_CANCEL =
        cfg.readEntry(group, QString::fromLatin1(KeyCancel), QString::fromLatin1(DefaultCancel));
    const auto about = [&cfg](const char *key, const char *english) {
        return cfg.readEntry(QString::fromLatin1(AboutGroup), QString::fromLatin1(key),
                             QString::fromUtf8(english));
    };
    LNG_VERSION = about(KeyVersion, DefaultVersion);
    LNG_SUMMARY = about(KeySummary, DefaultSummary);
    LNG_LICENCE = about(KeyLicence, DefaultLicence);
    LNG_PLAYER = about(KeyPlayer, DefaultPlayer);
    cfg.flush();
    trace(QStringLiteral("loadLngFile: end"));
}

void ZLng::getLngList(ZComboBox *list, QString cur)
{
    trace(QStringLiteral("getLngList"));
    // index goes up only for names that pass the filter, so it is also the row in the list: ".",
    // "de.lng" and "en.lng", read in that order, give rows 0 and 1. readdir() does not sort.
    if (DirHandle dir = openLngDir(ProgDir)) {
        int index = 0;
        while (const dirent *entry = readdir(dir.get())) {
            const QString name = QFile::decodeName(entry->d_name);
            if (!name.contains(QLatin1String(LngExtension)))
                continue;
            trace(QStringLiteral("getLngList: LNG->") + name);
            list->insertItem(displayName(ProgDir, name), index);
            // cur is compared with the file name, not with the display name the list shows.
            if (name == cur)
                list->setCurrentItem(index);
            ++index;
        }
    } else {
        trace(QStringLiteral("getLngList: Can't open dir"));
    }
    trace(QStringLiteral("getLngList: end"));
}

QString ZLng::getLngFileName(QString lname)
{
    trace(QStringLiteral("getLngFileNam"));
    if (DirHandle dir = openLngDir(ProgDir)) {
        while (const dirent *entry = readdir(dir.get())) {
            const QString name = QFile::decodeName(entry->d_name);
            if (!name.contains(QLatin1String(LngExtension)))
                continue;
            trace(QStringLiteral("getLngFileNam: LNG->") + name);
            // The first match in folder order wins, so of several files with one display name, or
            // with none and thus "-", only the first can be found.
            if (displayName(ProgDir, name) == lname) {
                trace(QStringLiteral("getLngFileNam: ") + name);
                return name;
            }
        }
    } else {
        // The same words as the list's trace: both scan the same folder.
        trace(QStringLiteral("getLngList: Can't open dir"));
    }
    trace(QStringLiteral("getLngFileNam: end"));
    return QString();
}
