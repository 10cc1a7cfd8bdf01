// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/LaunchRequest.h"

#include "base/CommandLine.h"
#include "base/PlayerProcess.h"
#include "base/Settings.h"

LaunchRequest makeRequest(const CommandLine &cmd, const QByteArray &binFolder,
                          OperandRule takeOperands)
{
    LaunchRequest req;
    req.mfile = cmd.file;
    req.url = cmd.url;
    req.faster = cmd.faster;
    req.audio = cmd.audio;
    req.lightLeftAlone = cmd.audio;
    req.home = cmd.homeGiven ? cmd.home : binFolder;
    req.playerPath = cmd.playerPathGiven ? cmd.playerPath : binFolder + "mplayer";
    req.settings = Settings::snapshot();
    req.chooseIn = cmd.base;
    takeOperands(cmd, req);
    return req;
}

QString browserPatterns(const LaunchRequest &req)
{
    return req.settings.audio + QLatin1Char(' ') + req.settings.video;
}

// The file is written to the player as a file (PlayerProcess::mediaArgument).
void takeOperandsForPlayer(const CommandLine &cmd, LaunchRequest &req)
{
    for (const QByteArray &operand : cmd.operands)
        req.passThrough.push_back(operand == cmd.file ? PlayerProcess::mediaArgument(operand)
                                                      : operand);
}

// Even a name that names nothing is a file to play (its run says so). With an address there
// is one run, the file (when one was taken) before it.
void takeOperandsAsFiles(const CommandLine &cmd, LaunchRequest &req)
{
    auto operand = cmd.operands.begin();
    const auto end = cmd.operands.end();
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
