// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERRUN_H
#define PLAYERRUN_H

#include "base/LaunchRequest.h"
#include "base/Player.h"
#include "base/PlayerOutput.h"
#include "base/PlayerProcess.h"

#include <memory>

class ClockBoost;
class MyZDialog;
class PlayerSetup;
class RunState;
struct RunForms;

// A run's player with the clock boost that goes with it.
class PlayerRun final
{
    Q_DISABLE_COPY_MOVE(PlayerRun)

public:
    enum class Clock { RaiseNow, RaiseLater };

    // The clock (unless RaiseLater), the audio test (which sets req.audio) and the termination
    // signals; the clock, the player's setup and the window's rules are those of forms, the
    // state that of run, which must outlive this object.
    PlayerRun(RunState &run, LaunchRequest &req, const RunForms &forms,
              Clock clock = Clock::RaiseNow);

    // Raises the clock for a run made with RaiseLater: the desktop's early start, whose hold
    // goes over the bus and would only delay the player.
    void raiseClock();

    // Starts the player; window is the video window of a mode that shows it first, or null.
    // False, with the clock given back, when there is no pipe to the player, or no player where
    // the window follows the player's end (elsewhere the run goes on with pid -1).
    bool start(const LaunchRequest &req, MyZDialog *window);
    // The same with the id of the X window the player draws into (0: none).
    bool start(const LaunchRequest &req, quint64 videoWindow);

    // Follows the player's end and its output from the event loop.
    void follow();

    PlayerProcess &process() { return player; }
    // The player as a mode that follows it speaks to it, once started; null on the handset.
    Player *verbs() const;
    // False when the player is known to have ended without beginning to play its file (what
    // it wrote up to now counts).
    bool beganPlaying();

private:
    // Writes why (what, then errno's text) as a debug line and gives the clock back; false.
    bool failed(const char *what) const;

    RunState &state;
    ClockBoost &clockBoost;
    const PlayerSetup &setup;
    bool followsPlayer;
    PlayerProcess player;
    PlayerOutput output;
    std::unique_ptr<Player> slave;
    bool followed = false;
    bool boosted = false;
};

#endif // PLAYERRUN_H
