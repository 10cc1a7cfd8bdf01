// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef LAUNCHREQUEST_H
#define LAUNCHREQUEST_H

#include "base/SettingsSnapshot.h"
#include "base/TimeDisplay.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct CommandLine;

// What start-up hands to the launch: the media, the player and how to run it. Byte strings go
// to the player unchanged.
struct LaunchRequest
{
    QByteArray mfile;                    // the file to play, may be empty
    QByteArray url;                      // the stream address, may be empty
    std::vector<QByteArray> moreFiles;   // desktop mode: further files, each in a run of its own
    std::vector<QByteArray> passThrough; // arguments for the player after the media
    bool faster = false;                 // fast, low-resolution decoding
    bool audio = false;                  // no picture: the display light is left alone
    bool lightLeftAlone = false;         // the user's choice (-l): so it is, whatever plays
    QByteArray home;                     // the player's HOME (handset mode only)
    QByteArray playerPath;               // the player's executable
    QByteArray chooseIn;                 // where the file choice starts; empty: the mode's own
    bool fromBrowser = false;            // the file was chosen in the file browser
    double startAt = 0;                  // desktop: where the file starts, in seconds (resume)
    TimeDisplay timeDisplay = TimeDisplay::Off; // desktop: as the last run left it
    QByteArray browserFolder;                   // that browser's folder, to return to
    Settings::Snapshot settings;                // the settings, read once the mode is known

    // True when there is a file or an address to play.
    bool hasMedia() const { return !mfile.isEmpty() || !url.isEmpty(); }
};

// How the operands after the options go into the request: a mode's rule.
using OperandRule = void (*)(const CommandLine &cmd, LaunchRequest &req);

// The launch request for the command line, with the program folder's defaults for HOME and
// the player, and the settings read once; takeOperands is the mode's rule for the
// operands. Call once the mode is known.
LaunchRequest makeRequest(const CommandLine &cmd, const QByteArray &binFolder,
                          OperandRule takeOperands);

// The patterns of the files the browser lists: the Audio and Video settings of req.
QString browserPatterns(const LaunchRequest &req);

// The handset's rule for the operands: all of them go to the player, the file among them
// written there as a file.
void takeOperandsForPlayer(const CommandLine &cmd, LaunchRequest &req);
// The desktop's: the first operand and those right after it that are not options are the
// files to play, each in a run of its own; the rest goes to the player of each run.
void takeOperandsAsFiles(const CommandLine &cmd, LaunchRequest &req);

#endif // LAUNCHREQUEST_H
