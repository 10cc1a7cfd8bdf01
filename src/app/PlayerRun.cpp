// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PlayerRun.h"

#include "app/ClockBoost.h"
#include "app/MPlayerSlave.h"
#include "app/MyZDialog.h"
#include "app/PlayerSetup.h"
#include "app/RunExit.h"
#include "app/RunForms.h"
#include "app/TerminationSignals.h"
#include "app/WindowRules.h"
#include "base/RunState.h"
#include "base/SlaveChannel.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

bool isAudioFile(const QByteArray &mfile, const QString &audioPatterns)
{
    const QString name = QFile::decodeName(mfile);
    const QString tail = name.length() >= 4 ? name.right(4).toLower() : QString();
    return !tail.isEmpty() && audioPatterns.indexOf(tail) > 0;
}

} // namespace

PlayerRun::PlayerRun(RunState &run, LaunchRequest &req, const RunForms &forms, Clock clock)
    : state(run), clockBoost(*forms.clock), setup(*forms.setup),
      followsPlayer(forms.windows->followsPlayer), player(run)
{
    // Before anything is taken that must be given back: from here on a termination signal
    // waits for the window to handle it, so that one arriving while the clock is raised or the
    // player starts still ends the run in order.
    TerminationSignals::catchSignals();
    // Each run starts a fresh player, neither paused nor in its menu.
    state.paused = 0;
    state.menu_mode = 0;
    if (clock == Clock::RaiseNow)
        raiseClock();
    if (isAudioFile(req.mfile, req.settings.audio)) {
        req.audio = true;
        qDebug("########audio");
    }
}

void PlayerRun::raiseClock()
{
    boosted = state.maxCPU;
    if (boosted) {
        // Known before the commands run, so that an end during them gives the clock back.
        RunExit::clockRaised(clockBoost, state);
        clockBoost.raise();
    }
}

bool PlayerRun::start(const LaunchRequest &req, MyZDialog *window)
{
    // Only an X window can take the picture; elsewhere the player opens its own.
    return start(req, window && QGuiApplication::platformName() == QLatin1String("xcb")
                          ? window->videoWindowId()
                          : 0);
}

bool PlayerRun::start(const LaunchRequest &req, quint64 videoWindow)
{
    const std::vector<QByteArray> args =
        PlayerProcess::arguments(req, setup.options(state, req, videoWindow));
    followed = setup.followsOutput();
    if (followed && !output.open(args))
        return failed("Cannot create the pipe to the player");
    switch (player.start(req.playerPath, args, PlayerProcess::environment(setup.home(req)),
                         output.playerEnd())) {
    case PlayerProcess::Start::Started:
        break;
    case PlayerProcess::Start::NoChannel:
        return failed("Cannot create the pipe to the player");
    case PlayerProcess::Start::NoChild:
        // A window that follows the player's end learns of it now; the other goes on, and the
        // first command it writes ends the run.
        if (followsPlayer) {
            const int error = errno;
            SlaveChannel::close(state);
            errno = error;
            return failed("Cannot start the player");
        }
        break;
    }
    output.playerStarted();
    std::signal(SIGPIPE, SIG_IGN);
    if (followed)
        slave = std::make_unique<MPlayerSlave>(state, &output, req.timeDisplay,
                                               videoWindow ? MPlayerSlave::Display::InOurWindow
                                                           : MPlayerSlave::Display::OnPicture);
    return true;
}

Player *PlayerRun::verbs() const
{
    return slave.get();
}

bool PlayerRun::failed(const char *what) const
{
    qDebug("%s: %s", what, std::strerror(errno));
    if (boosted)
        RunExit::giveBackClock();
    return false;
}

void PlayerRun::follow()
{
    player.follow();
    output.follow();
}

bool PlayerRun::beganPlaying()
{
    output.readNow();
    return !followed || output.playbackStarted();
}
