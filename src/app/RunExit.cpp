// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/RunExit.h"

#include "app/ClockBoost.h"
#include "base/RunState.h"
#include "base/SettingsFileWrites.h"
#include "desktop/BusWorker.h"

#include <cstdlib>

namespace {

const QObject *lightHolder = nullptr;
std::function<void()> giveBackLight;
ClockBoost *raisedClock = nullptr;
// The run the raised clock is for: its boost option says whether the clock is still raised.
RunState *raisedFor = nullptr;

// Exit handlers run in the reverse order of their registration, mixed with the destruction of
// the statics built before them. Giving the light back talks to the bus, so the handler is
// registered again once the bus is in use: it then runs before the bus library's own clean-up.
// What the bus workers were given is done here too, while the bus library is still whole:
// exit handlers registered after this one may be what it needs.
void giveBackAndFinish()
{
    RunExit::giveBack();
    BusWorker::finishAll();
}

// Registers the exit handler once for each of the moments it is asked at.
void registerOnce(bool &registered)
{
    if (registered)
        return;
    registered = true;
    std::atexit(giveBackAndFinish);
    std::at_quick_exit(giveBackAndFinish);
}

bool registeredForClock = false;
bool registeredForWindow = false;
bool registeredForLight = false;

} // namespace

void RunExit::clockRaised(ClockBoost &clock, RunState &run)
{
    raisedClock = &clock;
    raisedFor = &run;
    registerOnce(registeredForClock);
}

void RunExit::lightHeldBy(const QObject *holder, std::function<void()> giveBack)
{
    lightHolder = holder;
    giveBackLight = std::move(giveBack);
    registerOnce(registeredForWindow);
}

void RunExit::windowGone(const QObject *holder)
{
    if (lightHolder != holder)
        return;
    lightHolder = nullptr;
    giveBackLight = nullptr;
}

void RunExit::busInUse()
{
    registerOnce(registeredForLight);
}

void RunExit::giveBack()
{
    // The window gives the clock back with its light.
    if (lightHolder)
        giveBackLight();
    else if (raisedClock)
        giveBackClock();
    // A setting that waits for another program's lock is the user's choice too: a signal
    // ends the process without the exit handlers that would write it.
    Settings::FileWrites::writeKept();
}

void RunExit::giveBackClock()
{
    if (raisedClock && raisedFor->maxCPU)
        raisedClock->restore(*raisedFor);
}
