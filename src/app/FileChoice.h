// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef FILECHOICE_H
#define FILECHOICE_H

#include "app/FileIcons.h"
#include "base/LaunchRequest.h"

#include <QByteArray>
#include <QString>

class AboutForm;
class RunState;
struct FileIcons;
struct RunForms;
namespace Settings {
class Store;
}

// Runs the file open dialog on folder dir (file-name bytes) with the install root progDir and
// the name patterns exts, for the run of state run whose settings are settings (where its menu
// writes the CPU boost); current, when given, is the bare name (bytes) of the entry to make
// current. Returns the chosen path's exact bytes as a malloc'ed NUL-terminated string owned
// by the caller, or null when the dialog was left without a file. A termination signal while
// it runs leaves the dialogs and ends the process as that signal does by default, light and
// clock given back first. icons: the patterns of the file icons; null reads them from
// progDir's settings.
// about: the about box's layout (null: the handset's).
char *file_select(RunState &run, Settings::Store &settings, char *dir, QString progDir,
                  QString exts, const char *current = nullptr, const FileIcons *icons = nullptr,
                  const AboutForm *about = nullptr);

// Loads the language strings into run's lng (once; they stay for the rest of the process) and
// runs the file choice on base (the start folder of the mode when empty), with the entry named
// current (a bare name) current; the about box and the language's fallback are those of forms,
// and the menu's CPU boost goes through the run's one settings store (Settings::store()).
// False when it ended without a file; otherwise req holds the chosen file and its folder, and
// the folder is remembered for the next start.
bool chooseFile(RunState &run, LaunchRequest &req, const QByteArray &base,
                const QString &installRoot, const RunForms &forms, const QByteArray &current = {});

#endif // FILECHOICE_H
