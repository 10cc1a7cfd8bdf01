// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERREPORT_H
#define PLAYERREPORT_H

#include "base/PauseReport.h"
#include "base/PlayerFacts.h"
#include "base/PlayerLines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Reads Debian's mplayer's standard output in slave mode, with its messages at
// "-msglevel cplayer=4:identify=4": its identification lines ("ID_..."), its answers to our
// queries ("ANS_..."), its status lines, its start of playback, its video output's sizes
// ("VO: [x11] 1280x720 => 1280x720 ...", the second one as shown) and its pauses. Lines are read
// as PlayerLines cuts them, so a name it echoes never counts as one of its messages.
class PlayerReport final
{
public:
    // Queries that change nothing of what the player does: each runs inside its pause without
    // leaving it (no frame is stepped), and a player that plays plays on. Each answer is one
    // "ANS_" line that take() reads.
    static constexpr QByteArrayView PositionQuery = "pausing_keep_force get_property time_pos\n";
    static constexpr QByteArrayView LengthQuery = "pausing_keep_force get_property length\n";
    static constexpr QByteArrayView VolumeQuery = "pausing_keep_force get_property volume\n";

    // names: the player's arguments, the names it may echo among them.
    explicit PlayerReport(std::vector<QByteArray> names = {});

    // Takes the next piece of the output; returns the facts its complete lines changed.
    PlayerFacts::Facts take(QByteArrayView data);
    const PlayerFacts &facts() const { return m_facts; }

private:
    void takeLine(QByteArrayView line, char end);
    void takeStatus(QByteArrayView line);
    void takeOutput(QByteArrayView line);
    void takeValue(QByteArrayView key, QByteArrayView value);
    void takeTrackValue(std::vector<PlayerTrack> &tracks, QByteArrayView rest,
                        QByteArrayView value);
    void takeClipInfo(QByteArrayView rest, QByteArrayView value);
    void setPosition(std::optional<double> position);
    // The track of that id, added when new; m_overflow once there are too many.
    PlayerTrack &track(std::vector<PlayerTrack> &tracks, int id, bool external);

    PlayerLines m_lines;
    PauseReport m_pause;
    PlayerFacts m_facts;
    PlayerFacts::Facts m_changed;
    bool m_videoStream = false; // it named a video stream before the start
    bool m_noVideo = false;     // it said that it plays none
    int m_clipIndex = -1;       // the tag named last, whose value comes next
    QByteArray m_clipName;
    PlayerTrack m_overflow; // takes what is said of tracks beyond the limit
};

#endif // PLAYERREPORT_H
