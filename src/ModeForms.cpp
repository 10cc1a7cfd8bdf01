// SPDX-License-Identifier: GPL-2.0-or-later
#include "ModeForms.h"

#include "AboutForm.h"
#include "DesktopMode.h"
#include "LocaleCodePage.h"
#include "PlayerOutput.h"
#include "PlayerProcess.h"
#include "PowerProfileHold.h"
#include "RunPlan.h"
#include "RunState.h"
#include "SettingsForm.h"
#include "SlaveChannel.h"
#include "WindowRules.h"

#include <QDebug>

#include <csignal>
#include <cstdlib>
#include <iterator>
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
        SlaveChannel::send("quit\n");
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
    std::vector<QByteArray> options(quint64) const override { return {}; }
    const QByteArray *home(const LaunchRequest &req) const override { return &req.home; }
    bool followsOutput() const override { return false; }
};

// The player draws into our window and reads the user's own settings; ours come on its
// command line: the program's player settings, then, when the picture goes into our window,
// the desktop's own (the picture fitted into the window). Subtitles are read in the code page
// of the user's locale.
class DesktopSetup final : public PlayerSetup
{
public:
    bool windowFirst() const override { return true; }
    std::vector<QByteArray> options(quint64 videoWindow) const override
    {
        std::vector<QByteArray> list;
        const bool intoOurWindow = videoWindow != 0;
        if (intoOurWindow)
            list = {"-wid", QByteArray::number(videoWindow)};
        const QByteArray settings = binFolder + ".mplayer/";
        list.insert(list.end(), {"-include", settings + "config"});
        if (intoOurWindow)
            list.insert(list.end(), {"-include", settings + "desktop.conf"});
        list.insert(list.end(), {"-menu-cfg", settings + "menu.conf"});
        // The on-screen display drawn into each frame by a filter (a frame of the same size):
        // the player's outputs draw it only into a frame they show, and while paused it shows
        // none, so a pause or a key while paused showed nothing.
        list.insert(list.end(), {"-vf-add", "expand=0:0:-1:-1:1"});
        list.insert(list.end(), std::begin(PlayerOutput::Options), std::end(PlayerOutput::Options));
        const QByteArray codePage = localeCodePage();
        if (!codePage.isEmpty())
            list.insert(list.end(), {"-subcp", codePage});
        return list;
    }
    const QByteArray *home(const LaunchRequest &) const override { return nullptr; }
    bool followsOutput() const override { return true; }
};

// The handset sends the key map's commands and nothing else.
class HandsetFeedback final : public OnScreenFeedback
{
public:
    const char *command(PlayerChange) const override { return nullptr; }
};

// The player's own on-screen display: the pause, the volume level, and the position after a
// seek or when playing on.
//
// The player leaves its pause for any command that reaches it, runs the commands it has read,
// and pauses again after a frame where one of them says "pausing_keep". So the display after
// playing on must not say it: read together with the "pause" before it, it would pause the
// player again at once. Plain, it plays on even where another command had already taken the
// player out of its pause and "pause" had paused it again. After a pause, "pausing_keep" holds
// the pause in the same way. A frame step shows nothing: any command after it would step the
// picture on once more.
class DesktopFeedback final : public OnScreenFeedback
{
public:
    const char *command(PlayerChange change) const override
    {
        switch (change) {
        case PlayerChange::Paused:
            return "pausing_keep osd_show_text Paused 1500\n";
        case PlayerChange::PlayingOn:
            return "osd_show_progression\n";
        case PlayerChange::Seek:
            return "pausing_keep osd_show_progression\n";
        case PlayerChange::Volume:
            // The level only where there is sound to have one.
            return "pausing_keep osd_show_property_text \"Volume ?(volume:${volume}%)\" 1500\n";
        case PlayerChange::Nothing:
        case PlayerChange::Stepped:
            break;
        }
        return nullptr;
    }
};

} // namespace

const ModeForms &modeForms()
{
    static HandsetClock handsetClock;
    static HandsetEnding handsetEnding;
    static const HandsetSetup handsetSetup;
    static const HandsetFeedback handsetFeedback;
    static const HandsetRunPlan handsetPlan;
    static const ModeForms handset{handsetClock,
                                   handsetEnding,
                                   handsetSetup,
                                   handsetFeedback,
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
    static const DesktopFeedback desktopFeedback;
    static const DesktopRunPlan desktopPlan;
    static const ModeForms desktop{desktopClock,
                                   desktopEnding,
                                   desktopSetup,
                                   desktopFeedback,
                                   desktopPlan,
                                   takeOperandsAsFiles,
                                   AboutForm::desktop(),
                                   WindowRules::desktop,
                                   Settings::formFor(true),
                                   true,
                                   true};
    return DesktopMode::formFor(handset, desktop);
}
