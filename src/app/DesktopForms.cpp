// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/DesktopForms.h"

#include "app/AboutForm.h"
#include "app/ClockBoost.h"
#include "app/DesktopRunPlan.h"
#include "app/MPlayerSlave.h"
#include "app/ModeForms.h"
#include "app/PlayerEnding.h"
#include "app/PlayerSetup.h"
#include "app/WindowRules.h"
#include "base/Player.h"
#include "base/PlayerProcess.h"
#include "base/RunState.h"
#include "base/SettingsForms.h"
#include "base/SlaveChannel.h"
#include "desktop/PowerProfileHold.h"

#include <csignal>

namespace {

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
    void restore(RunState &) override
    {
        if (m_hold)
            m_hold->release();
    }

private:
    PowerProfileHold *m_hold = nullptr;
};

// Only our own player, asked first, then told, then killed, and always taken in (which ends
// whatever it started in its group).
class DesktopEnding final : public PlayerEnding
{
public:
    void endPlayer(RunState &run) override
    {
        if (Player *player = Player::current())
            player->quit();
        SlaveChannel::close(run);
        PlayerProcess *player = PlayerProcess::current();
        if (!player) {
            PlayerProcess::signalPlayer(run, SIGKILL);
            return;
        }
        for (int sig : {SIGTERM, SIGKILL}) {
            if (player->waitForEnd(1000))
                return;
            player->signal(sig);
        }
        player->waitForEnd(5000);
    }
    void endAfterFailure(RunState &run) override
    {
        PlayerProcess::signalPlayer(run, SIGKILL);
        if (PlayerProcess *player = PlayerProcess::current())
            player->waitForEnd(5000);
    }
};

// The player draws into our window and reads the user's own settings (MPlayerSlave).
class DesktopSetup final : public PlayerSetup
{
public:
    bool windowFirst() const override { return true; }
    std::vector<QByteArray> options(const RunState &run, const LaunchRequest &req,
                                    quint64 videoWindow) const override
    {
        return MPlayerSlave::options(videoWindow, run.binFolder + ".mplayer/", req.startAt,
                                     req.timeDisplay);
    }
    const QByteArray *home(const LaunchRequest &) const override { return nullptr; }
    bool followsOutput() const override { return true; }
};

} // namespace

const ModeForms &desktopForms()
{
    static DesktopClock clock;
    static DesktopEnding ending;
    static const DesktopSetup setup;
    static const DesktopRunPlan plan;
    static const ModeForms forms = [] {
        ModeForms f;
        f.takeOperands = takeOperandsAsFiles;
        f.settings = &Settings::formFor(DesktopMode::Mode::Desktop);
        f.plan = &plan;
        f.run.clock = &clock;
        f.run.ending = &ending;
        f.run.setup = &setup;
        f.run.windows = &WindowRules::desktop;
        f.run.about = &AboutForm::desktop();
        f.run.localeLanguage = true;
        f.run.mediaControl = true;
        return f;
    }();
    return forms;
}
