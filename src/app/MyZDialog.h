// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MYZDIALOG_H
#define MYZDIALOG_H

#include "handset/ZKbMainWidget.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class PlaybackContent;
class QTimer;
class Player;
class ClockBoost;
class PlayerEnding;
class RunState;
struct RunForms;
struct WindowRules;
namespace KeyMap {
struct Key;
}

// The playback window: an empty full-screen handset window that turns every key release into
// one slave command for the player and ends player and program on the quit key (F2). On the
// desktop it also holds the area the player draws into and follows the player's end.
class MyZDialog : public ZKbMainWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyZDialog)

public:
    // run: the state of the run, which must outlive the window. audio false holds the display
    // lit while the window lives. followPicture: once a player says whether there is a
    // picture, the light follows that rather than audio.
    // forms: the mode's rules for the window, its way of ending the player and its clock.
    MyZDialog(RunState &run, const RunForms &forms, bool audio, bool followPicture = false);
    ~MyZDialog() override;

    bool eventFilter(QObject *o, QEvent *e) override;

    // Gives the display light back to its normal timer and, when the CPU boost was applied,
    // restores the clock. Only the first call after the override does anything.
    void lightOff();

    // The quit key's exit sequence: light and clock back, the player ended, the application
    // told to quit. Runs at most once; does nothing once the channel is gone.
    void quitPlayer();
    // The exit sequence for the whole program (close button, termination signals): unlike the
    // quit key, a run that began in the browser does not go back to it.
    void endProgram();
    bool endsProgram() const { return leaving; }

    // What releasing the handset key does (the pause key, the quit key and the others of the
    // key map), for requests that do not come from the keyboard. Nothing once isEnding().
    void actAsKey(int key);
    // Desktop: the run's player, which the keys then ask in verbs; null (the handset) sends
    // the key map's bytes. It must outlive the window's run.
    void setPlayer(Player *runPlayer);
    // Has the run's player do verb, with the keys' path for a failed write. Nothing once
    // isEnding(), nor without a player.
    void request(const std::function<int(Player &)> &verb);

    bool lightIsOn() const { return lightOn; }
    // True once the exit sequence or the write failure path has begun: nothing more is sent.
    bool isEnding() const { return ending; }

    // Desktop: the native id of the area the player draws into (shows the window first).
    quint64 videoWindowId();
    // Desktop: the name of what plays, as the window's title; where the player says that the
    // file has no picture, the window shows its tags (else the name), position and length.
    void setMediaName(const QString &name);
    // Desktop: the player has ended by itself with waitStatus; neverPlayed says that it had
    // not begun to play its file. The end-of-run steps run; a player that never played shows
    // "Cannot play NAME" until a key or a few seconds, then the application is told to quit.
    void playerEnded(int waitStatus, bool neverPlayed);
    // The player could not be started: the end-of-run steps run, the desktop shows "Cannot
    // play NAME" as above, and the application is told to quit; the run's result is 1.
    void cannotPlay();
    // The run's result: 1 when the player ended by itself with an error or without playing,
    // or could not be started, else 0.
    int runStatus() const { return status; }

protected:
    // The window manager's close button runs the exit sequence as the quit key does.
    void windowCloseRequested() override;
    // Minimising the desktop window pauses once, as losing the focus does on the handset.
    void windowMinimized() override;
    // The video takes the whole desktop window (double click: full screen).
    bool wantsWholeWindow() const override;

private:
    void lightOverride();
    // The display light back to its own timer; the clock stays as it is.
    void releaseLight();
    // Does what the key map has the key do, its desktop rows included or not; returns the
    // write's result, 0 when nothing was written.
    int sendKey(int key, bool withDesktopKeys);
    // The handset: the key's own slave commands, and our record of the toggles.
    int sendBytes(const KeyMap::Key &entry);
    // The desktop: what the key means, asked of the player.
    int askPlayer(const KeyMap::Key &entry);
    bool isPaused() const;
    bool keyRelease(int key, bool autoRepeat);
    void pauseOnce();
    void writeFailure();
    void showCannotPlay();
    // The page of a file without a picture, from what the player has said of it.
    void showSoundPage();

    RunState &run;
    bool lightOn = false;
    bool lightFollowsPicture;
    int fd = -1;
    bool ending = false;
    bool leaving = false;
    int status = 0;
    const WindowRules &rules;
    PlayerEnding &playerEnding;
    ClockBoost &clockBoost;
    Player *player = nullptr;
    QTimer *soundPage = nullptr; // brings the page of a file without a picture up to date
    std::unique_ptr<PlaybackContent> content;
    QString mediaName;
    QSet<int> pressed;
};

#endif // MYZDIALOG_H
