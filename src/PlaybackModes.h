// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYBACKMODES_H
#define PLAYBACKMODES_H

#include "LaunchRequest.h"

#include <QByteArray>

#include <vector>

class MyZDialog;

// The parts of a run that differ between the handset and the desktop, one small interface
// each. Every accessor hands out the form for the mode of this run (DesktopMode).

// The CPU clock boost of a run.
class ClockBoost
{
public:
    virtual ~ClockBoost() = default;
    // At launch, when maxCPU is set.
    virtual void raise() = 0;
    // With the light, when maxCPU is set; may come more than once per run. The handset form
    // also clears maxCPU; the desktop form keeps it for the next run.
    virtual void restore() = 0;
};

// Ending the player of this run.
class PlayerEnding
{
public:
    virtual ~PlayerEnding() = default;
    // The exit sequence's part after the light: the player told to quit, the channel closed,
    // the player ended for sure.
    virtual void endPlayer() = 0;
    // After a failed write: the player ended at once.
    virtual void endAfterFailure() = 0;
};

// How the player is started.
class PlayerSetup
{
public:
    virtual ~PlayerSetup() = default;
    // True when the window must exist before the player (it draws into it).
    virtual bool windowFirst() const = 0;
    // The mode's own player options, placed before the media.
    virtual std::vector<QByteArray> options(MyZDialog *window) const = 0;
    // The player's HOME, or null to leave it as ours.
    virtual const QByteArray *home(const LaunchRequest &req) const = 0;
    // True when the player's standard output comes to us (PlayerOutput), to learn whether it
    // could play its file.
    virtual bool followsOutput() const = 0;
};

// What a key changed in the player, for the user to see on the picture.
enum class PlayerChange { Nothing, Paused, PlayingOn, Volume, Seek };

// Feedback on the picture after a key has acted.
class OnScreenFeedback
{
public:
    virtual ~OnScreenFeedback() = default;
    // The slave command that shows change briefly on the picture and keeps the pause state
    // as it is, or null when the mode shows nothing.
    virtual const char *command(PlayerChange change) const = 0;
};

ClockBoost &clockBoost();
PlayerEnding &playerEnding();
const PlayerSetup &playerSetup();
const OnScreenFeedback &onScreenFeedback();

#endif // PLAYBACKMODES_H
