// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include "base/SettingsSnapshot.h"
#include "core/DesktopMode.h"

#include <QByteArray>
#include <QString>

#include <memory>

class ZConfig;

namespace Settings {

class Form;

// The settings of one install tree (whose file is installRoot + "Telvessa.ini") in the form of
// a mode (SettingsForm.h): on the handset that file alone, on the desktop the user's own file
// over it. Each file is read at most once, when a value is first asked of it; the reads then
// come from what was read, writes included.
//
// A write changes its one key in the file as it is on disk at that moment, under the file's
// lock, so that another instance's writes since are kept; the file is then replaced
// atomically, its comments and key order as they were. While another program holds the lock,
// the value is kept and written once the lock comes free (SettingsFileWrites.h); it is in
// force for the reads all the same.
class Store
{
public:
    // The form is the one of the run (formOfTheRun()), taken at the first call that needs it.
    explicit Store(const QString &installRoot);
    ~Store();

    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // [Desktop] Enabled of the install file: needs no form, so it can be asked before the mode
    // is known.
    DesktopMode::Choice desktopChoice();
    // Every value the run takes from the settings.
    Snapshot snapshot();

    // A stored value, or defaultValue; the user's file wins where the form reads one.
    QString readEntry(const char *group, const char *key, const QString &defaultValue);
    bool readBool(const char *group, const char *key, bool defaultValue);

    // Stores a value in the form's writable file, now or, while another program holds the
    // file's lock, once it lets go. False when the file could not be written; it is then left
    // as it was.
    bool writeEntry(const char *group, const char *key, const QString &value);
    bool writeBool(const char *group, const char *key, bool value);

    // The folder the file browser opens in without -d (Form::startFolder).
    QByteArray startFolder();
    // Where the form remembers folders, stores folder (the chosen file's folder) for the next
    // startFolder().
    void rememberFolder(const QByteArray &folder);

private:
    const Form &form();
    ZConfig &installConfig();
    ZConfig *ownConfig();
    QString lastFolder();
    bool write(const char *group, const char *key, const QString &value);

    QString m_installFile;
    const Form *m_form = nullptr;
    std::unique_ptr<ZConfig> m_install;
    std::unique_ptr<ZConfig> m_own;
    bool m_ownRead = false;
};

} // namespace Settings

#endif // SETTINGSSTORE_H
