// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MPLAYERSLAVE_H
#define MPLAYERSLAVE_H

#include "base/Player.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <vector>

class PlayerOutput;
class RunState;

// MPlayer in slave mode: the verbs as its command lines on the slave channel, what it does
// from its output (PlayerOutput). Lives for one run, as the run's current player.
//
// While paused, the player leaves its pause for any command that reaches it, runs the commands
// it has read, and pauses again after a frame where one of them says "pausing_keep". So every
// command that is to keep the state says "pausing_keep", and the display after playing on does
// not: read together with the "pause" before it, it would pause the player again at once.
// Plain, it plays on even where another command had already taken the player out of its pause
// and "pause" had paused it again. A command and its display go in one write, together or not
// at all.
//
// What a verb shows for a moment goes to the player's on-screen display only when the player
// has a window of its own; in ours, the window shows it from the signals (Player), and the
// player draws nothing into its frames but the picture, its subtitles and its menu.
class MPlayerSlave final : public Player
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MPlayerSlave)

public:
    // How long after a command of ours a contrary word of the player's may be older news.
    static constexpr int StaleMs = 500;

    // Who shows what a verb does: the player on its picture, or our window beside it.
    enum class Display { OnPicture, InOurWindow };

    // run: the state of the run, whose slave channel the commands go to; it must outlive this
    // object. output: where the player's word of its pause comes from; null when it is not
    // read. timeDisplay: what is shown of the time from the start (options()).
    MPlayerSlave(RunState &run, PlayerOutput *output, TimeDisplay timeDisplay = TimeDisplay::Off,
                 Display display = Display::OnPicture, QObject *parent = nullptr);
    ~MPlayerSlave() override;

    // The player's options for a run in our window (videoWindow: its native id, 0 when the
    // player opens a window of its own), with the program's player settings in settings
    // (ending in "/"), starting startAt seconds into the file and showing timeDisplay (on
    // its picture: only in a window of its own).
    static std::vector<QByteArray> options(quint64 videoWindow, const QByteArray &settings,
                                           double startAt = 0,
                                           TimeDisplay timeDisplay = TimeDisplay::Off);

    int setPaused(bool nowPaused, bool show = true) override;
    int seekBy(double seconds) override;
    int seekTo(double seconds) override;
    int setVolume(double percent) override;
    int showMessage(const QString &text, int ms) override;
    int menu(MenuMove move) override;
    int act(const PlayerVerb &verb) override;
    void quit() override;

    bool paused() const override { return m_paused; }
    bool menuOpen() const override { return m_menuOpen; }
    TimeDisplay timeDisplay() const override { return m_timeDisplay; }
    const PlayerFacts &facts() const override;

    // The player's own word that it has paused, or plays: it counts unless it is older than
    // our last command's effect on the pause.
    void reported(bool nowPaused);

private:
    // Sends line; a command that went leaves the player paused or playing as leaves says.
    enum class Leaves { State, Paused, Playing };
    int send(const QByteArray &line, Leaves leaves = Leaves::State);
    void setPausedState(bool nowPaused);
    // A seek sent to about target, clamped to the file.
    int sendSeek(const QByteArray &line, double target);
    void heard(PlayerFacts::Facts changed);
    void askWhereItStands();
    int sendVolume(const QByteArray &arguments);
    int cycleTimeDisplay();
    QByteArray pausedDisplay() const;
    // What the player is to show on its picture: shown, or nothing where our window shows it.
    QByteArray onPicture(const QByteArray &shown) const;

    // A query, sent only while nothing waits in the channel.
    void ask(QByteArrayView query);

    RunState &m_run;
    PlayerOutput *m_output;
    Display m_display;

    bool m_paused = false;
    bool m_menuOpen = false;
    TimeDisplay m_timeDisplay;
    // After a command of ours, what the player says is older news until it says what the
    // command did.
    bool m_awaitingReport = false;
    QElapsedTimer m_sinceCommand;
    bool m_expectedPause = false;
};

#endif // MPLAYERSLAVE_H
