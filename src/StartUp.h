// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef STARTUP_H
#define STARTUP_H

#include "CommandLine.h"
#include "LaunchRequest.h"

#include <QByteArray>
#include <QString>

// The steps of start-up between reading the command line and launching the player.

// The folder that holds the program, ending in "/": argv[0] up to its last "/", or, when
// argv[0] has none, the folder of the program's own executable.
QByteArray programFolder(const char *argv0);

// The launch request for the command line, with the program folder's defaults for HOME and
// the player, and the audio patterns of the settings. Call once the mode is known.
LaunchRequest makeRequest(const CommandLine &cmd, const QByteArray &programFolder);

// The patterns of the files the browser lists: req's audio patterns and the Video setting.
QString browserPatterns(const LaunchRequest &req);

// Loads the language strings into the global lng (once) and runs the file choice on base (the
// start folder of the mode when empty), with the entry named current (a bare name) current.
// False when it ended without a file; otherwise req holds the chosen file and its folder, and
// the folder is remembered for the next start.
bool chooseFile(LaunchRequest &req, const QByteArray &base, const QString &installRoot,
                const QByteArray &current = {});

// The status for --help, --version and a bad option, after printing what they print; -1 for
// a command line that runs.
int earlyEnd(CommandLine::Action action);

#endif // STARTUP_H
