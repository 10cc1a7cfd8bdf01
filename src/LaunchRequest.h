// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef LAUNCHREQUEST_H
#define LAUNCHREQUEST_H

#include "SettingsSnapshot.h"

#include <QByteArray>
#include <QString>

#include <vector>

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
    QByteArray home;                     // the player's HOME (handset mode only)
    QByteArray playerPath;               // the player's executable
    QString audioPatterns;               // the Audio setting, for the audio test
    bool fromBrowser = false;            // the file was chosen in the file browser
    QByteArray browserFolder;            // that browser's folder, to return to
    Settings::Snapshot settings;         // the settings, read once the mode is known
};

#endif // LAUNCHREQUEST_H
