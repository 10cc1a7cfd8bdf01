// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef STARTUP_H
#define STARTUP_H

#include "base/CommandLine.h"

#include <QByteArray>

#include <optional>

// The steps of start-up before the mode is known.

// The folder that holds the program, ending in "/": argv[0] up to its last "/", or, when
// argv[0] has none, the folder of the program's own executable.
QByteArray programFolder(const char *argv0);

// For --help, --version and a bad option: prints what they print and gives the status. Every
// start but --help and --version says first who it is. Nothing when the command line runs.
std::optional<int> earlyEnd(const CommandLine &cmd, int argc, char **argv);

#endif // STARTUP_H
