// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsDesktopForm.h"

#include "base/SettingsKeys.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Works out where the desktop's settings file lies and which folder the file browser opens in. The
// file's path is taken from the environment anew on each call, and reads and writes both go
// through userFile(), so they meet in one file while the environment stays the same. Only the
// write path creates the folder; asking for the file to read leaves the disk alone.
bool isDir(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

namespace Settings {

QString DesktopForm::userFile()
{
    // As the XDG base-directory rules have it: a relative value counts as none.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable gives an empty string and ends up here too: with HOME=/home/u the result
    // is /home/u/.config/telvessa/Telvessa.ini.
    if (!folder.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.startsWith(QLatin1Char('/')))
            return QString();
        folder = home + QStringLiteral("/.config");
    }
    return folder + QLatin1Char('/') + QLatin1String(UserFolder) + QLatin1Char('/') +
           QLatin1String(FileName);
}

QString DesktopForm::ownFile() const
{
    return userFile();
}

QString DesktopForm::writableFile(const QString &) const
{
    const QString path = userFile();
    if (path.isEmpty()) {
        qDebug("No home folder: the setting is not stored");
        return QString();
    }
    // mkpath() also succeeds when the folder is already there, so an empty result from here means
    // it could not be made, and Store::write() then gives up.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QString();
    return path;
}

QByteArray DesktopForm::headerOfNewFile() const
{
    // The closing line break keeps the first entry off the comment line.
    return "# Your own settings for Telvessa. Entries here win over those of the installed\n"
           "# Telvessa.ini, and the program stores its choices (CPU boost, last folder) here.\n";
}

bool DesktopForm::remembersFolder() const
{
    return true;
}

QByteArray DesktopForm::startFolder(const QString &lastFolder) const
{
    // The stored folder may have been removed or unmounted since, and it is empty when none was
    // stored; both fall through to the next choice.
    if (isDir(lastFolder))
        return QFile::encodeName(lastFolder);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (isDir(videos))
        return QFile::encodeName(videos);
    return QFile::encodeName(QDir::homePath());
}

} // namespace Settings
