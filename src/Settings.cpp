// SPDX-License-Identifier: GPL-2.0-or-later
#include "Settings.h"

#include "ZConfig.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Reads and stores the program's settings in the install's file and, in desktop mode, in a file of
// the user's whose entries win. The free functions build a Store from installRootPath on each
// call, so setInstallRoot() has to come before them. Reads look in both files on the desktop,
// while writes go to just one, picked by writableFile().
QString installRootPath;

// No stored value can hold a line break, so this never comes back from a file.
const QString Missing = QStringLiteral("\n");

const char userFileHeader[] =
    "# Your own settings for Telvessa. Entries here win over those of the installed\n"
    "# Telvessa.ini, and the program stores its choices (CPU boost, last folder) here.\n";

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

bool isDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

namespace Settings {

// The file name is appended as it is, so installRoot has to end in "/".
void setInstallRoot(const QString &installRoot)
{
    installRootPath = installRoot;
}

QString installFile()
{
    return installRootPath + latin1(FileName);
}

QString userFile()
{
    // As the XDG base-directory rules have it: a relative value counts as none.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty string and takes this branch too. With HOME=/home/me the
    // folder becomes /home/me/.config; without an absolute HOME the result is empty, which
    // writableFile() takes as no place to store.
    if (!folder.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.startsWith(QLatin1Char('/')))
            return QString();
        folder = home + QStringLiteral("/.config");
    }
    return folder + QLatin1Char('/') + latin1(UserFolder) + QLatin1Char('/') + latin1(FileName);
}

Store::Store(const QString &installRoot) : installFile(installRoot + latin1(FileName)) {}

QString Store::readEntry(const char *group, const char *key, const QString &defaultValue) const
{
    if (DesktopMode::isEnabled()) {
        // Missing as the default tells an absent entry from one that reads as empty: an empty
        // value still wins over the install's.
        const QString own = ZConfig(userFile()).readEntry(latin1(group), latin1(key), Missing);
        if (own != Missing)
            return own;
    }
    return ZConfig(installFile).readEntry(latin1(group), latin1(key), defaultValue);
}

bool Store::readBool(const char *group, const char *key, bool defaultValue) const
{
    // The install's value serves as the default for the user's file: true there and no entry of
    // the user's gives true, while a false of the user's wins.
    bool value = ZConfig(installFile).readBoolEntry(latin1(group), latin1(key), defaultValue);
    if (DesktopMode::isEnabled())
        value = ZConfig(userFile()).readBoolEntry(latin1(group), latin1(key), value);
    return value;
}

// One body for both value types; the type of value picks the writeEntry overload of ZConfig. False
// means that there was no file to write to or that the flush failed.
template <typename Value>
bool Store::write(const char *group, const char *key, const Value &value) const
{
    const QString path = writableFile();
    if (path.isEmpty())
        return false;
    ZConfig cfg(path);
    cfg.writeEntry(latin1(group), latin1(key), value);
    return cfg.flush();
}

bool Store::writeEntry(const char *group, const char *key, const QString &value) const
{
    return write(group, key, value);
}

bool Store::writeBool(const char *group, const char *key, bool value) const
{
    return write(group, key, value);
}

// The file that takes the writes of this mode; the user's is created when missing.
QString Store::writableFile() const
{
    if (!DesktopMode::isEnabled())
        return installFile;
    const QString path = userFile();
    if (path.isEmpty()) {
        qDebug("No home folder: the setting is not stored");
        return QString();
    }
    // An existing file is left as it is, so the header is written only on creation and the user's
    // entries stay.
    if (QFileInfo::exists(path))
        return path;
    // QSaveFile does not create folders, so the path has to exist before it opens.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QString();
    // The header goes to a temporary file that commit() renames into place, so a failed write
    // leaves no partial file under path. With the fallback off, open() fails where no temporary
    // file can be made, rather than writing to path directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(userFileHeader) < 0 || !file.commit())
        return QString();
    return path;
}

QString readEntry(const char *group, const char *key, const QString &defaultValue)
{
    return Store(installRootPath).readEntry(group, key, defaultValue);
}

bool readBool(const char *group, const char *key, bool defaultValue)
{
    return Store(installRootPath).readBool(group, key, defaultValue);
}

bool writeEntry(const char *group, const char *key, const QString &value)
{
    return Store(installRootPath).writeEntry(group, key, value);
}

bool writeBool(const char *group, const char *key, bool value)
{
    return Store(installRootPath).writeBool(group, key, value);
}

// Asks the install's file alone, so an entry in the user's file has no effect on the choice;
// without an entry it is parsed as "auto".
DesktopMode::Choice desktopChoice()
{
    const ZConfig cfg(installFile());
    return DesktopMode::parseChoice(
        cfg.readEntry(latin1(DesktopGroup), latin1(EnabledKey), QStringLiteral("auto")));
}

QByteArray startFolder()
{
    if (!DesktopMode::isEnabled())
        return QByteArray(HandsetStartFolder);
    // The stored folder may have been deleted or never set; either way isDir() turns it down and
    // the videos folder is tried, then the home folder, which is returned unchecked.
    const QString last = readEntry(DesktopGroup, LastFolderKey, QString());
    if (isDir(last))
        return QFile::encodeName(last);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (isDir(videos))
        return QFile::encodeName(videos);
    return QFile::encodeName(QDir::homePath());
}

// Does nothing on the handset, where startFolder() gives a fixed folder. The name is decoded for
// storing and encoded again by startFolder().
void rememberFolder(const QByteArray &folder)
{
    if (DesktopMode::isEnabled())
        writeEntry(DesktopGroup, LastFolderKey, QFile::decodeName(folder));
}

// True only in a Wayland session where nothing else has settled the platform: choice Off,
// platformOption or a non-empty QT_QPA_PLATFORM each give false. Either sign of Wayland is enough,
// so WAYLAND_DISPLAY=wayland-0 counts even when XDG_SESSION_TYPE is unset.
bool wantsXcb(DesktopMode::Choice choice, bool platformOption)
{
    if (choice == DesktopMode::Choice::Off || platformOption ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace Settings
