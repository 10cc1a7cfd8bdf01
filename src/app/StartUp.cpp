// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/StartUp.h"
#include "base/HelpText.h"

#include "base/TraceOutput.h"

#include <QDebug>

#include <climits>
#include <cstdio>
#include <unistd.h>

// The folder that holds the program, ending in "/". A bare name was found through the command
// search path and says nothing about where the program is: the executable itself does.
QByteArray programFolder(const char *argv0)
{
    QByteArray invocation(argv0 ? argv0 : "");
    if (!invocation.contains('/')) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
        invocation = length > 0 ? QByteArray(target, int(length)) : QByteArray();
    }
    return invocation.left(invocation.lastIndexOf('/') + 1);
}

std::optional<int> earlyEnd(const CommandLine &cmd, int argc, char **argv)
{
    // --help and --version answer on standard output alone.
    switch (cmd.action) {
    case CommandLine::Action::Help:
        std::fputs(helpText().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().constData(), stdout);
        return 0;
    case CommandLine::Action::UsageError:
    case CommandLine::Action::Run:
        break;
    }
    qDebug("GUI for MPlayer");
    // The option parser and the early ends write to standard error themselves: what is queued
    // goes first.
    TraceOutput::flushAll(TraceOutput::StallMs);
    if (cmd.action == CommandLine::Action::UsageError) {
        reportOptionError(argc, argv);
        std::fputs(usageLine, stderr);
        return 255;
    }
    if (!cmd.file.isEmpty())
        qDebug("File exist");
    return std::nullopt;
}
