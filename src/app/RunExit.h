// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNEXIT_H
#define RUNEXIT_H

#include <functional>

class ClockBoost;
class QObject;
class RunState;

// What a run holds that goes back however the process ends short of SIGKILL: the display
// light (held by the playback window) and the raised clock. Every way a run ends calls in
// here: the window's own end, a player that could not start, a termination signal, Qt's fatal
// message (Qt itself calls exit() when the X connection breaks) and the process's exit.
class RunExit final
{
public:
    RunExit() = delete;

    // The clock boost has been applied for run, which must outlive the process's exit
    // handlers; clock gives it back.
    static void clockRaised(ClockBoost &clock, RunState &run);
    // holder (the playback window) holds the light from now on, until windowGone(holder);
    // giveBackLight gives it back, and the clock with it.
    static void lightHeldBy(const QObject *holder, std::function<void()> giveBackLight);
    static void windowGone(const QObject *holder);
    // The light manager is in use from now on.
    static void busInUse();

    // Gives the light and a raised clock back now, and writes the settings that wait for a
    // lock (within a bound). Running it more than once does no harm.
    static void giveBack();
    // Gives the raised clock back when the boost is in force (the maxCPU of the run it was
    // raised for); may come more than once.
    static void giveBackClock();
};

#endif // RUNEXIT_H
