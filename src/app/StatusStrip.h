// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef STATUSSTRIP_H
#define STATUSSTRIP_H

#include "base/PlaybackStatus.h"

#include <QPointer>
#include <QWidget>

class Player;
class QTimer;

// A row under the picture that says what the keys do, as PlaybackStatus words it: drawn by
// us, outside the area the player draws into, so that the player does no work for it in its
// frames and it shows while the player is paused too. Black and empty while there is nothing
// to say.
class StatusStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusStrip)

public:
    // How long the news of a moment shows, unless it says otherwise.
    static constexpr int MomentMs = 1500;

    explicit StatusStrip(QWidget *parent = nullptr);
    ~StatusStrip() override;

    // Shows what player does from now on, starting from its time display.
    void follow(Player *player);
    // The line shown now.
    const PlaybackStatus::Line &line() const { return m_line; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showMoment(PlaybackStatus::Moment moment, int ms = MomentMs, const QString &message = {});
    void refresh();

    QPointer<Player> m_player;
    PlaybackStatus m_status;
    PlaybackStatus::Line m_line;
    QTimer *m_momentOver;
};

#endif // STATUSSTRIP_H
