// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYER_H
#define PLAYER_H

#include "base/PlayerReport.h"
#include "base/PlayerVerb.h"
#include "base/TimeDisplay.h"

#include <QObject>
#include <QString>

// The player program of a run as the desktop speaks to it and hears it: verbs in, what it does
// out. Each verb sends at once and returns as the slave channel's send does: positive once
// sent or queued, 0 when nothing went (dropped, or nothing to do), negative when the channel
// has failed. What a verb shows for a moment it also announces (volumeShown, messageShown,
// seeked, pausedChanged, timeDisplayChanged), for a window that shows it in place of the
// player.
class Player : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Player)

public:
    explicit Player(QObject *parent = nullptr) : QObject(parent) {}
    ~Player() override = default;

    // The player of the run under way, null between runs.
    static Player *current();

    // Pauses, or plays on; show says whether the player's picture tells of it (a window that
    // shows it in place of the player follows pausedChanged).
    virtual int setPaused(bool nowPaused, bool show = true) = 0;
    virtual int seekBy(double seconds) = 0;
    virtual int seekTo(double seconds) = 0;
    // The volume on the player's own scale, 0 to 100.
    virtual int setVolume(double percent) = 0;
    // Shows text on the picture for ms milliseconds.
    virtual int showMessage(const QString &text, int ms) = 0;
    virtual int menu(MenuMove move) = 0;
    // The other verbs of the keys.
    virtual int act(const PlayerVerb &verb) = 0;
    // Asks the player to end; whatever is queued for it before goes first.
    virtual void quit() = 0;

    // Paused as far as the player has made it known, our own commands first.
    virtual bool paused() const = 0;
    virtual bool menuOpen() const = 0;
    virtual TimeDisplay timeDisplay() const = 0;
    // What the player has made known of its file so far.
    virtual const PlayerFacts &facts() const = 0;

signals:
    void pausedChanged(bool nowPaused);
    // The player has made changed known (PlayerFacts).
    void factsChanged(PlayerFacts::Facts changed);
    // A seek was sent, to about position (seconds).
    void seeked(double position);
    // A volume verb was sent: the level shows for a moment.
    void volumeShown();
    // text shows for ms milliseconds.
    void messageShown(const QString &text, int ms);
    // The time shown all along is now level.
    void timeDisplayChanged(TimeDisplay level);

protected:
    static void setCurrent(Player *player);
};

// A position or length as the user reads it: "M:SS", or "H:MM:SS" from an hour on.
QString playingTime(double seconds);
// Where the player stands as the user reads it: "M:SS", with " / M:SS" when withLength and the
// length is known; empty while the position is unknown.
QString positionText(const PlayerFacts &facts, bool withLength = true);
// "Paused", with where it stands when that is known.
QString pausedText(const PlayerFacts &facts);

#endif // PLAYER_H
