// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERFACTS_H
#define PLAYERFACTS_H

#include <QFlags>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// An audio or subtitle stream of the file, as the player numbers it for its switch commands.
struct PlayerTrack
{
    int id = 0;
    QString language;      // as the container spells it ("eng"), empty when it does not say
    QString name;          // the stream's title, or an external subtitle file's name
    bool external = false; // a subtitle file beside the media file

    bool operator==(const PlayerTrack &other) const
    {
        return id == other.id && language == other.language && name == other.name &&
               external == other.external;
    }
};

// What the player has said so far of the file it plays.
struct PlayerFacts
{
    enum class End { None, EndOfFile, Quit, Error };
    enum class Fact {
        Started = 1 << 0,
        Position = 1 << 1,
        Length = 1 << 2,
        Tags = 1 << 3,
        Paused = 1 << 4,
        Video = 1 << 5,
        Tracks = 1 << 6,
        Volume = 1 << 7,
        Ended = 1 << 8,
        PictureSize = 1 << 9,
    };
    Q_DECLARE_FLAGS(Facts, Fact)

    bool started = false;             // it has said "Starting playback..."
    std::optional<double> position;   // seconds
    std::optional<double> length;     // seconds
    std::optional<double> volume;     // the player's own scale, 0 to 100
    QString title, artist, album;     // the clip's tags, empty when it has none
    std::optional<bool> hasVideo;     // known once started
    std::optional<QSize> pictureSize; // as its output shows the picture, aspect applied
    bool paused = false;
    std::vector<PlayerTrack> audioTracks, subtitleTracks;
    End end = End::None; // how it said it ended

    // The title to show: the tag; else, for sound alone in one stream, that stream's title (an
    // Ogg file's TITLE comes only so). Empty when neither is known.
    QString shownTitle() const;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(PlayerFacts::Facts)

#endif // PLAYERFACTS_H
