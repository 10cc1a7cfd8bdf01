// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYBACKSTATUS_H
#define PLAYBACKSTATUS_H

#include "base/PlayerReport.h"
#include "base/TimeDisplay.h"

#include <QString>

#include <optional>

// What the desktop's status strip under the picture says, from what the player has made
// known: the news of a moment after a verb (a message, the volume, where the file is, with a
// bar), else the pause with where it stands, else the time as the time display asks.
class PlaybackStatus final
{
public:
    enum class Moment { None, Position, Volume, Message };

    struct Line
    {
        QString text;
        std::optional<double> bar; // 0 to 1, with where the file is
        bool operator==(const Line &other) const { return text == other.text && bar == other.bar; }
        bool operator!=(const Line &other) const { return !(*this == other); }
    };

    // The news shown until the next one or until it is over (Moment::None); message is the
    // text of Moment::Message.
    void setMoment(Moment moment, const QString &message = {});
    Moment moment() const { return m_moment; }
    void setTimeDisplay(TimeDisplay level) { m_timeDisplay = level; }

    // The line for facts, with the player paused or not.
    Line line(const PlayerFacts &facts, bool paused) const;

private:
    Moment m_moment = Moment::None;
    QString m_message;
    TimeDisplay m_timeDisplay = TimeDisplay::Off;
};

#endif // PLAYBACKSTATUS_H
