// SPDX-License-Identifier: GPL-2.0-or-later
#include "StartUp.h"

#include "DesktopMode.h"
#include "PlayerProcess.h"
#include "Settings.h"
#include "korvani.h"
#include "lng.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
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

namespace {

// The operands after the options. On the handset all of them go to the player, the file
// among them, written there as a file (PlayerProcess::mediaArgument). On the desktop the
// first operand and those right after it that are not options are the files to play, each
// in a run of its own, even a name that names nothing (its run says so); the rest goes to the
// player of each run. With an address there is one run, the file (when one was taken)
// before it.
void takeOperands(const CommandLine &cmd, LaunchRequest &req)
{
    auto operand = cmd.operands.begin();
    const auto end = cmd.operands.end();
    if (!DesktopMode::isEnabled()) {
        for (; operand != end; ++operand)
            req.passThrough.push_back(*operand == cmd.file ? PlayerProcess::mediaArgument(*operand)
                                                           : *operand);
        return;
    }
    const auto isMedia = [](const QByteArray &arg) {
        return !arg.startsWith('-') || isPlayableFile(arg);
    };
    if (operand != end && (cmd.fileIsFirstOperand || (req.url.isEmpty() && isMedia(*operand)))) {
        req.mfile = *operand;
        ++operand;
        for (; req.url.isEmpty() && operand != end && isMedia(*operand); ++operand)
            req.moreFiles.push_back(*operand);
    }
    req.passThrough.assign(operand, end);
}

} // namespace

LaunchRequest makeRequest(const CommandLine &cmd, const QByteArray &folder)
{
    LaunchRequest req;
    req.mfile = cmd.file;
    req.url = cmd.url;
    req.faster = cmd.faster;
    req.audio = cmd.audio;
    req.home = cmd.homeGiven ? cmd.home : folder;
    req.playerPath = cmd.playerPathGiven ? cmd.playerPath : folder + "mplayer";
    req.settings = Settings::snapshot();
    req.audioPatterns = req.settings.audio;
    takeOperands(cmd, req);
    return req;
}

QString browserPatterns(const LaunchRequest &req)
{
    return req.audioPatterns + QLatin1Char(' ') + req.settings.video;
}

// Runs the file choice; false when it ended without a file.
bool chooseFile(LaunchRequest &req, const QByteArray &base, const QString &installRoot,
                const QByteArray &current)
{
    if (!lng) {
        lng = new ZLng;
        lng->ProgDir = installRoot;
        lng->autoLoadLng(true);
    }
    QByteArray folder = base.isEmpty() ? Settings::startFolder() : base;
    char *chosen = file_select(folder.data(), installRoot, browserPatterns(req),
                               current.isEmpty() ? nullptr : current.constData());
    if (!chosen)
        return false;
    req.mfile = chosen;
    std::free(chosen);
    req.fromBrowser = true;
    const int slash = int(req.mfile.lastIndexOf('/'));
    req.browserFolder = slash > 0 ? req.mfile.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    Settings::rememberFolder(req.browserFolder);
    return true;
}

// Ends the run here for --help, --version and a bad option; -1 to go on.
int earlyEnd(CommandLine::Action action)
{
    switch (action) {
    case CommandLine::Action::Help:
        std::fputs(helpText().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().constData(), stdout);
        return 0;
    case CommandLine::Action::UsageError:
        std::fputs(usageLine, stderr);
        return 255;
    case CommandLine::Action::Run:
        break;
    }
    return -1;
}
