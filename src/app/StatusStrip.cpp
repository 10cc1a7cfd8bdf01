// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/StatusStrip.h"

#include "base/Player.h"

#include <QPainter>
#include <QTimer>

namespace {

// Turns a player's signals into one painted row of text with an optional bar. A signal either goes
// straight to refresh() or through showMoment(), which first sets a passing notice and its timer.
// refresh() asks PlaybackStatus for the line, keeps it in m_line when it changed and schedules a
// repaint, and paintEvent() draws from m_line alone.
constexpr int Margin = 4;
constexpr int FontPixels = 15;

} // namespace

StatusStrip::StatusStrip(QWidget *parent) : QWidget(parent), m_momentOver(new QTimer(this))
{
    QFont bold = font();
    bold.setPixelSize(FontPixels);
    bold.setBold(true);
    setFont(bold);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With this set Qt does not clear the background, so paintEvent() has to cover the whole
    // rectangle itself, even when there is nothing to say.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    m_momentOver->setSingleShot(true);
    connect(m_momentOver, &QTimer::timeout, this,
            [this] { showMoment(PlaybackStatus::Moment::None, 0); });
}

StatusStrip::~StatusStrip() = default;

void StatusStrip::follow(Player *player)
{
    m_player = player;
    m_status = PlaybackStatus();
    m_status.setTimeDisplay(player->timeDisplay());
    using Moment = PlaybackStatus::Moment;
    connect(player, &Player::factsChanged, this, &StatusStrip::refresh);
    connect(player, &Player::seeked, this, [this] { showMoment(Moment::Position); });
    connect(player, &Player::volumeShown, this, [this] { showMoment(Moment::Volume); });
    connect(player, &Player::messageShown, this,
            [this](const QString &text, int ms) { showMoment(Moment::Message, ms, text); });
    // Playing on shows where it goes on from; the pause shows for as long as it lasts.
    connect(player, &Player::pausedChanged, this, [this](bool nowPaused) {
        if (nowPaused)
            showMoment(Moment::None, 0);
        else
            showMoment(Moment::Position);
    });
    connect(player, &Player::timeDisplayChanged, this, [this](TimeDisplay level) {
        m_status.setTimeDisplay(level);
        showMoment(Moment::None, 0);
    });
    refresh();
}

void StatusStrip::showMoment(PlaybackStatus::Moment moment, int ms, const QString &message)
{
    m_status.setMoment(moment, message);
    // Starting a running timer begins its time again, so a newer moment gets its full span; None
    // has no end to wait for.
    if (moment == PlaybackStatus::Moment::None)
        m_momentOver->stop();
    else
        m_momentOver->start(ms);
    refresh();
}

// Called for every status line of the player: painted only when the words change.
void StatusStrip::refresh()
{
    // The QPointer turns null once the player is destroyed; the next refresh then falls back to an
    // empty line.
    const PlaybackStatus::Line now =
        m_player ? m_status.line(m_player->facts(), m_player->paused()) : PlaybackStatus::Line();
    if (now == m_line)
        return;
    m_line = now;
    update();
}

QSize StatusStrip::sizeHint() const
{
    return {0, fontMetrics().height() + 2 * Margin};
}

void StatusStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_line.text.isEmpty() && !m_line.bar)
        return;
    const QRect inside = rect().adjusted(Margin, Margin, -Margin, -Margin);
    painter.setPen(Qt::white);
    QRect textArea;
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, m_line.text, &textArea);
    if (!m_line.bar)
        return;
    // The bar takes the rest of the row: its outline grey, the part played white.
    const int left = m_line.text.isEmpty() ? inside.left() : textArea.right() + 3 * Margin;
    const QRect bar(left, inside.top() + Margin, inside.right() - left,
                    inside.height() - 2 * Margin);
    // The outline takes one pixel on each side, so a width of 2 or less leaves nothing to fill.
    if (bar.width() <= 2)
        return;
    painter.setPen(Qt::gray);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    // With a bar 102 wide and a played part of 0.25, int(100 * 0.25) fills 25 pixels inside the
    // outline.
    painter.fillRect(bar.x() + 1, bar.y() + 1, int((bar.width() - 2) * *m_line.bar),
                     bar.height() - 2, Qt::white);
}
