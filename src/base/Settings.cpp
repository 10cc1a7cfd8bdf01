// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/Settings.h"

#include "base/SettingsDesktopForm.h"

#include <memory>

namespace {

// Keeps the run's one settings store and passes the read and write calls on to it. The store is
// built by the first call that needs it, from the install root as it stands then, so the root has
// to be set first. installFile(), userFile() and wantsXcb() work without a store and read no
// settings file.
QString installRootPath;
std::unique_ptr<Settings::Store> runStore;

} // namespace

namespace Settings {

Store &store()
{
    if (!runStore)
        runStore = std::make_unique<Store>(installRootPath);
    return *runStore;
}

void setInstallRoot(const QString &installRoot)
{
    installRootPath = installRoot;
    // The next store() call builds a fresh store on the new root; a reference taken from store()
    // earlier dangles from here on.
    runStore.reset();
}

QString installFile()
{
    // No separator is added, hence the root's closing "/": "/opt/t/" gives "/opt/t/Telvessa.ini".
    return installRootPath + QLatin1String(FileName);
}

QString userFile()
{
    return DesktopForm::userFile();
}

QString readEntry(const char *group, const char *key, const QString &defaultValue)
{
    return store().readEntry(group, key, defaultValue);
}

bool readBool(const char *group, const char *key, bool defaultValue)
{
    return store().readBool(group, key, defaultValue);
}

bool writeEntry(const char *group, const char *key, const QString &value)
{
    return store().writeEntry(group, key, value);
}

bool writeBool(const char *group, const char *key, bool value)
{
    return store().writeBool(group, key, value);
}

DesktopMode::Choice desktopChoice()
{
    return store().desktopChoice();
}

Snapshot snapshot()
{
    return store().snapshot();
}

QByteArray startFolder()
{
    return store().startFolder();
}

void rememberFolder(const QByteArray &folder)
{
    store().rememberFolder(folder);
}

bool wantsXcb(DesktopMode::Choice choice, bool platformOption)
{
    // A variable that is set but empty counts as unset here, so an empty QT_QPA_PLATFORM is no
    // choice of platform.
    if (choice == DesktopMode::Choice::Off || platformOption ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace Settings
