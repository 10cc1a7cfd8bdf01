// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/Player.h"

#include <cmath>

namespace {

// Keeps the pointer to the current player and turns seconds into display text: pausedText() builds
// on positionText(), which builds on playingTime().
Player *currentPlayer = nullptr;

} // namespace

Player *Player::current()
{
    return currentPlayer;
}

void Player::setCurrent(Player *player)
{
    currentPlayer = player;
}

QString playingTime(double seconds)
{
    const auto whole = qint64(std::max(0.0, std::floor(seconds)));
    const qint64 hours = whole / 3600;
    // Minutes wrap at 60 and get two digits only when hours lead: 3725 seconds has 62 whole
    // minutes, 62 % 60 = 2, giving "1:02:05", while 125 gives "2:05".
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours ? (whole / 60) % 60 : whole / 60, hours ? 2 : 1, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return hours ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds
                 : minutesAndSeconds;
}

QString positionText(const PlayerFacts &facts, bool withLength)
{
    if (!facts.position)
        return {};
    QString text = playingTime(*facts.position);
    if (withLength && facts.length && *facts.length > 0)
        text += QStringLiteral(" / ") + playingTime(*facts.length);
    return text;
}

QString pausedText(const PlayerFacts &facts)
{
    const QString time = positionText(facts);
    // The text is empty only while the position is unknown.
    return time.isEmpty() ? QStringLiteral("Paused") : QStringLiteral("Paused ") + time;
}
