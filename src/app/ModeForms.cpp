// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ModeForms.h"

#include "app/AboutForm.h"
#include "app/DesktopRunPlan.h"
#include "app/HandsetRunPlan.h"
#include "app/MPlayerSlave.h"
#include "app/RunPlan.h"
#include "app/WindowRules.h"
#include "base/DesktopMode.h"
#include "base/PlayerProcess.h"
#include "base/RunState.h"
#include "base/SettingsForm.h"
#include "base/SlaveChannel.h"
#include "desktop/PowerProfileHold.h"

#include <QDebug>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// Handset shell commands: run through the shell, waited for, result ignored.
void runCommand(const char *command)
{
    const int status = std::system(command);
    Q_UNUSED(status);
}

class HandsetClock final : public ClockBoost
{
public:
    void raise() override
    {
        runCommand("pmtool -d 0");
        runCommand("echo 532 > /sys/mpm/op");
    }
    void restore() override
    {
        maxCPU = false;
        runCommand("pmtool -d 1");
    }
};

// A desktop asks the power-profiles daemon for its fastest profile while a file plays; the
// request runs on a thread of its own, so neither the window nor the player waits for the
// daemon. The option itself stays on for the next run of the browser.
class DesktopClock final : public ClockBoost
{
public:
    void raise() override
    {
        // Never deleted: a release at static destruction would call a bus that is already
        // gone. The daemon drops the hold of a holder that leaves the bus.
        if (!m_hold)
            m_hold = new PowerProfileHold;
        m_hold->hold(QStringLiteral("performance"), QStringLiteral("Telvessa plays a file"));
    }
    void restore() override
    {
        if (m_hold)
            m_hold->release();
    }

private:
    PowerProfileHold *m_hold = nullptr;
};

class HandsetEnding final : public PlayerEnding
{
public:
    void endPlayer() override
    {
        runCommand("busybox killall -SIGKILL mplayer");
        SlaveChannel::send("quit\n");
        SlaveChannel::close();
        ::sleep(1);
        PlayerProcess::signalPlayer(SIGKILL);
    }
    void endAfterFailure() override { PlayerProcess::signalPlayer(SIGKILL); }
};

// Only our own player, asked first, then told, then killed, and always taken in (which ends
// whatever it started in its group).
class DesktopEnding final : public PlayerEnding
{
public:
    void endPlayer() override
    {
        if (Player *player = Player::current())
            player->quit();
        SlaveChannel::close();
        PlayerProcess *player = PlayerProcess::current();
        if (!player) {
            PlayerProcess::signalPlayer(SIGKILL);
            return;
        }
        for (int sig : {SIGTERM, SIGKILL}) {
            if (player->waitForEnd(1000))
                return;
            player->signal(sig);
        }
        player->waitForEnd(5000);
    }
    void endAfterFailure() override
    {
        PlayerProcess::signalPlayer(SIGKILL);
        if (PlayerProcess *player = PlayerProcess::current())
            player->waitForEnd(5000);
    }
};

class HandsetSetup final : public PlayerSetup
{
public:
    bool windowFirst() const override { return false; }
    std::vector<QByteArray> options(const LaunchRequest &, quint64) const override { return {}; }
    const QByteArray *home(const LaunchRequest &req) const override { return &req.home; }
    bool followsOutput() const override { return false; }
};

// The player draws into our window and reads the user's own settings (MPlayerSlave).
class DesktopSetup final : public PlayerSetup
{
public:
    bool windowFirst() const override { return true; }
    std::vector<QByteArray> options(const LaunchRequest &req, quint64 videoWindow) const override
    {
        return MPlayerSlave::options(videoWindow, binFolder + ".mplayer/", req.startAt,
                                     req.timeDisplay);
    }
    const QByteArray *home(const LaunchRequest &) const override { return nullptr; }
    bool followsOutput() const override { return true; }
};

} // namespace

const ModeForms &modeForms()
{
    static HandsetClock handsetClock;
    static HandsetEnding handsetEnding;
    static const HandsetSetup handsetSetup;
    static const HandsetRunPlan handsetPlan;
    static const ModeForms handset{handsetClock,
                                   handsetEnding,
                                   handsetSetup,
                                   handsetPlan,
                                   takeOperandsForPlayer,
                                   AboutForm::handset(),
                                   WindowRules::handset,
                                   Settings::formFor(false),
                                   false,
                                   false};
    static DesktopClock desktopClock;
    static DesktopEnding desktopEnding;
    static const DesktopSetup desktopSetup;
    static const DesktopRunPlan desktopPlan;
    static const ModeForms desktop{desktopClock,
                                   desktopEnding,
                                   desktopSetup,
                                   desktopPlan,
                                   takeOperandsAsFiles,
                                   AboutForm::desktop(),
                                   WindowRules::desktop,
                                   Settings::formFor(true),
                                   true,
                                   true};
    return DesktopMode::formFor(handset, desktop);
}
