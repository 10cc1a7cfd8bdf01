// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGS_H
#define SETTINGS_H

#include "base/SettingsForms.h"
#include "base/SettingsKeys.h"
#include "base/SettingsSnapshot.h"
#include "base/SettingsStore.h"
#include "core/DesktopMode.h"

#include <QByteArray>
#include <QString>

// The program's settings: the keys (SettingsKeys.h), where they are read from and where they
// are written (SettingsStore.h, in the form of the mode: SettingsForm.h).
//
// On the handset there is one file, install root + "Telvessa.ini". In desktop mode the user's
// own file, $XDG_CONFIG_HOME/telvessa/Telvessa.ini, is read after it and its entries win; every
// write goes to the user's file and the install tree is never written.
//
// The calls below use the run's one store, on the install root given to setInstallRoot().
namespace Settings {

// The install root, ending in "/"; set once at start-up before any other call. It begins a
// new store: nothing read before is kept.
void setInstallRoot(const QString &installRoot);
// The run's one store, which the calls below use: for the units that are handed it (the file
// open dialog writes the CPU boost through it). Valid until the next setInstallRoot().
Store &store();
QString installFile();
// The user's own file (whether or not it exists): under $XDG_CONFIG_HOME when that is an
// absolute path, else under $HOME/.config; empty when HOME is not an absolute path either.
QString userFile();

QString readEntry(const char *group, const char *key, const QString &defaultValue);
bool readBool(const char *group, const char *key, bool defaultValue);
bool writeEntry(const char *group, const char *key, const QString &value);
bool writeBool(const char *group, const char *key, bool value);

// [Desktop] Enabled of the install tree's file; the first call reads that file.
DesktopMode::Choice desktopChoice();
// The values of the run, once the mode is known; the user's file is read here in desktop
// mode. Later calls give the same, with the writes since.
Snapshot snapshot();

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
