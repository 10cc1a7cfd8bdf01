// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlaybackStatus.h"

#include "base/Player.h"

#include <algorithm>
#include <cmath>

// Chooses one status line by precedence: the moment last set, then the pause, then the time
// display. line() changes nothing, so a moment stays until setMoment() replaces it.
void PlaybackStatus::setMoment(Moment moment, const QString &message)
{
    m_moment = moment;
    m_message = moment == Moment::Message ? message : QString();
}

PlaybackStatus::Line PlaybackStatus::line(const PlayerFacts &facts, bool paused) const
{
    switch (m_moment) {
    case Moment::Message:
        return {m_message, std::nullopt};
    case Moment::Volume:
        if (!facts.volume)
            return {QStringLiteral("Volume"), std::nullopt};
        return {QStringLiteral("Volume %1%").arg(std::lround(*facts.volume)), std::nullopt};
    case Moment::Position: {
        std::optional<double> bar;
        // A zero length would divide by zero, so it gives no bar. A position past the end, such as
        // 125 of 120 seconds, is clamped to 1.0.
        if (facts.position && facts.length && *facts.length > 0)
            bar = std::clamp(*facts.position / *facts.length, 0.0, 1.0);
        return {paused ? pausedText(facts) : positionText(facts), bar};
    }
    case Moment::None:
        break;
    }
    if (paused)
        return {pausedText(facts), std::nullopt};
    if (m_timeDisplay == TimeDisplay::Off)
        return {};
    return {positionText(facts, m_timeDisplay == TimeDisplay::TimeAndLength), std::nullopt};
}
