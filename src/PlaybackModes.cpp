// SPDX-License-Identifier: GPL-2.0-or-later
#include "PlaybackModes.h"

#include "DesktopMode.h"
#include "LocaleCodePage.h"
#include "PlayerOutput.h"
#include "PlayerProcess.h"
#include "PowerProfileHold.h"
#include "SlaveChannel.h"
#include "korvani.h"

#include <QDebug>
#include <QGuiApplication>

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
    std::vector<QByteArray> options(MyZDialog *) const override { return {}; }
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
    std::vector<QByteArray> options(MyZDialog *window) const override
    {
        std::vector<QByteArray> list;
        // Only an X window can take the picture; elsewhere the player opens its own.
        const bool intoOurWindow =
            window && QGuiApplication::platformName() == QLatin1String("xcb");
        if (intoOurWindow)
            list = {"-wid", QByteArray::number(window->videoWindowId())};
        const QByteArray settings = programDir + ".mplayer/";
        list.insert(list.end(), {"-include", settings + "config"});
        if (intoOurWindow)
            list.insert(list.end(), {"-include", settings + "desktop.conf"});
        list.insert(list.end(), {"-menu-cfg", settings + "menu.conf"});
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
// seek or when playing on. "pausing_keep" leaves a pause as it is.
class DesktopFeedback final : public OnScreenFeedback
{
public:
    const char *command(PlayerChange change) const override
    {
        switch (change) {
        case PlayerChange::Paused:
            return "pausing_keep osd_show_text Paused 1500\n";
        case PlayerChange::PlayingOn:
        case PlayerChange::Seek:
            return "pausing_keep osd_show_progression\n";
        case PlayerChange::Volume:
            // The level only where there is sound to have one.
            return "pausing_keep osd_show_property_text \"Volume ?(volume:${volume}%)\" 1500\n";
        case PlayerChange::Nothing:
            break;
        }
        return nullptr;
    }
};

template <typename Interface, typename Handset, typename Desktop> Interface &chosen()
{
    static Handset handset;
    static Desktop desktop;
    if (DesktopMode::isEnabled())
        return desktop;
    return handset;
}

} // namespace

ClockBoost &clockBoost()
{
    return chosen<ClockBoost, HandsetClock, DesktopClock>();
}

PlayerEnding &playerEnding()
{
    return chosen<PlayerEnding, HandsetEnding, DesktopEnding>();
}

const PlayerSetup &playerSetup()
{
    return chosen<PlayerSetup, HandsetSetup, DesktopSetup>();
}

const OnScreenFeedback &onScreenFeedback()
{
    return chosen<OnScreenFeedback, HandsetFeedback, DesktopFeedback>();
}
