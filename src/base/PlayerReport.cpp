// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlayerReport.h"

#include <cmath>

using Fact = PlayerFacts::Fact;

namespace {

// Longer than any line looked for, a clip's tag included.
constexpr qsizetype LineLimit = 4096;
// More streams than any file holds: a player that names more costs no more.
constexpr std::size_t TrackLimit = 64;

// The number at the start of text, spaces before it allowed ("A:   1.2 V: ...").
std::optional<double> leadingNumber(QByteArrayView text)
{
    // Spaces are skipped first because the player pads its figures: in "A:   1.2 V:" the text
    // after "A:" starts with three of them.
    qsizetype from = 0;
    while (from < text.size() && text[from] == ' ')
        ++from;
    qsizetype to = from;
    // The cast matters: std::isdigit is undefined for a negative char, and the output may hold
    // bytes above 127. The run stops at the first other character, so "1.2 V: 1.1" yields 1.2; no
    // digits at all leaves an empty slice, which fails to convert.
    while (to < text.size() && (std::isdigit(static_cast<unsigned char>(text[to])) ||
                                text[to] == '.' || text[to] == '-'))
        ++to;
    bool ok = false;
    const double value = text.sliced(from, to - from).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Unlike leadingNumber(), the whole text must be a number, apart from blanks around it: "12.5 s"
// gives nothing.
std::optional<double> number(QByteArrayView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// For stream numbers and picture sizes; a negative number counts as none, which leaves -1 free to
// mean "no tag" in m_clipIndex.
std::optional<int> index(QByteArrayView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// Sets field to value and marks the fact changed when it differs.
template <typename T> void set(T &field, T value, PlayerFacts::Facts &changed, Fact fact)
{
    // Equal values return early, so a line that repeats what is known raises no flag.
    if (field == value)
        return;
    field = std::move(value);
    changed |= fact;
}

} // namespace

PlayerReport::PlayerReport(std::vector<QByteArray> names) : m_lines(LineLimit, std::move(names)) {}

PlayerFacts::Facts PlayerReport::take(QByteArrayView data)
{
    // The flags gather over all lines of one piece. A fact that changes and changes back within it
    // is still flagged, so a caller must read the value from facts().
    m_changed = {};
    m_lines.take(data, [this](QByteArrayView line, char end) { takeLine(line, end); });
    return m_changed;
}

void PlayerReport::takeLine(QByteArrayView line, char end)
{
    // The pause tracker sees every line, before and whatever the branches below make of it.
    switch (m_pause.takeLine(line)) {
    case PauseReport::Change::Paused:
        set(m_facts.paused, true, m_changed, Fact::Paused);
        break;
    case PauseReport::Change::Playing:
        set(m_facts.paused, false, m_changed, Fact::Paused);
        break;
    case PauseReport::Change::None:
        break;
    }
    if (line.startsWith("A:") || line.startsWith("V:")) {
        takeStatus(line);
    } else if (line.startsWith("ID_") || line.startsWith("ANS_")) {
        const qsizetype equals = line.indexOf('=');
        // The split is at the first "=", so a value may hold more of them:
        // "ID_CLIP_INFO_VALUE0=a=b" has the value "a=b". A line without one is dropped.
        if (equals > 0)
            takeValue(line.first(equals), line.sliced(equals + 1));
    } else if (line.startsWith("VO: [")) {
        takeOutput(line);
    } else if (line == "Video: no video") {
        // Only remembered here; it is weighed against m_videoStream when playback starts.
        m_noVideo = true;
    } else if (end == '\n' && line == "Starting playback..." && !m_facts.started) {
        // By now it has named every stream it found and said whether it plays a picture.
        m_facts.started = true;
        // Flagged directly, since the condition above lets this branch run once per report.
        // hasVideo is settled at the same moment and not touched again.
        m_changed |= Fact::Started;
        set(m_facts.hasVideo, std::optional<bool>(m_videoStream && !m_noVideo), m_changed,
            Fact::Video);
    }
}

void PlayerReport::takeStatus(QByteArrayView line)
{
    // "A: x V: y ..." for video with sound, where the picture's time is the position;
    // "V: y ..." for video alone; "A: x (...) of L (...) ..." for sound alone.
    if (line.startsWith("V:")) {
        setPosition(leadingNumber(line.sliced(2)));
        return;
    }
    // The space in " V:" keeps the later "A-V:" from matching. "A:   1.2 V:   1.1 A-V: 0.1" gives
    // 1.1; with no " V:" the number after "A:" is taken.
    const qsizetype video = line.indexOf(" V:");
    setPosition(leadingNumber(line.sliced(video >= 0 ? video + 3 : 2)));
}

void PlayerReport::takeOutput(QByteArrayView line)
{
    // The size after the arrow is the one shown: "VO: [x11] 720x576 => 1024x576 Planar" gives 1024
    // by 576. A line without an arrow changes nothing.
    const qsizetype arrow = line.indexOf("=> ");
    if (arrow < 0)
        return;
    QByteArrayView size = line.sliced(arrow + 3);
    const qsizetype space = size.indexOf(' ');
    if (space >= 0)
        size = size.first(space);
    const qsizetype x = size.indexOf('x');
    // Refuses both a missing "x" (-1) and an empty width (0) before first(x) is called.
    if (x <= 0)
        return;
    const std::optional<int> width = index(size.first(x));
    const std::optional<int> height = index(size.sliced(x + 1));
    if (width && height && *width > 0 && *height > 0)
        set(m_facts.pictureSize, std::optional<QSize>(QSize(*width, *height)), m_changed,
            Fact::PictureSize);
}

void PlayerReport::setPosition(std::optional<double> position)
{
    // An unreadable time keeps the last known position instead of clearing it.
    if (position)
        set(m_facts.position, position, m_changed, Fact::Position);
}

void PlayerReport::takeValue(QByteArrayView key, QByteArrayView value)
{
    if (key == "ID_LENGTH" || key == "ANS_length") {
        std::optional<double> length = number(value);
        // A length of zero or less means unknown. Unlike position and volume, an unknown length
        // does overwrite an earlier one, unreadable values included.
        if (length && *length <= 0)
            length.reset();
        set(m_facts.length, length, m_changed, Fact::Length);
    } else if (key == "ANS_time_pos") {
        setPosition(number(value));
    } else if (key == "ANS_volume") {
        if (const auto volume = number(value))
            set(m_facts.volume, volume, m_changed, Fact::Volume);
    } else if (key == "ID_VIDEO_ID") {
        // Counts only if it comes before "Starting playback...", where hasVideo is worked out.
        m_videoStream = true;
    } else if (key == "ID_AUDIO_ID" || key == "ID_SUBTITLE_ID" || key == "ID_FILE_SUB_ID") {
        // Embedded and external subtitles share one list. The external flag keeps them apart, so
        // subtitle 0 of the file and external subtitle 0 are two entries.
        auto &tracks = key == "ID_AUDIO_ID" ? m_facts.audioTracks : m_facts.subtitleTracks;
        if (const auto id = index(value))
            track(tracks, *id, key == "ID_FILE_SUB_ID");
    } else if (key == "ID_FILE_SUB_FILENAME") {
        // Follows the ID_FILE_SUB_ID that it names.
        for (auto it = m_facts.subtitleTracks.rbegin(); it != m_facts.subtitleTracks.rend(); ++it) {
            if (it->external) {
                set(it->name, QString::fromUtf8(value), m_changed, Fact::Tracks);
                break;
            }
        }
    } else if (key.startsWith("ID_AID_")) {
        // The prefix is 7 characters long, so "ID_AID_1_LANG" passes on "1_LANG".
        takeTrackValue(m_facts.audioTracks, key.sliced(7), value);
    } else if (key.startsWith("ID_SID_")) {
        takeTrackValue(m_facts.subtitleTracks, key.sliced(7), value);
    } else if (key.startsWith("ID_CLIP_INFO_")) {
        takeClipInfo(key.sliced(13), value);
    } else if (key == "ID_EXIT") {
        using End = PlayerFacts::End;
        // Any value other than "EOF" and "QUIT", an empty one too, counts as an error.
        const End end = value == "EOF" ? End::EndOfFile : value == "QUIT" ? End::Quit : End::Error;
        set(m_facts.end, end, m_changed, Fact::Ended);
    }
}

void PlayerReport::takeTrackValue(std::vector<PlayerTrack> &tracks, QByteArrayView rest,
                                  QByteArrayView value)
{
    // "n_LANG" or "n_NAME"
    const qsizetype underscore = rest.indexOf('_');
    // indexOf() gives -1 without an underscore, which first() must not be given; clamped to 0 it
    // yields an empty text, and that is no index.
    const auto id = index(rest.first(std::max<qsizetype>(underscore, 0)));
    if (underscore <= 0 || !id)
        return;
    const QByteArrayView what = rest.sliced(underscore + 1);
    // Adds the track if its language or name arrives before its id line did. The reference holds
    // only until the list grows, so it is used up before track() is called again.
    PlayerTrack &found = track(tracks, *id, false);
    // Returning here keeps a track beyond the limit from raising Fact::Tracks for something that
    // is not in the list.
    if (&found == &m_overflow)
        return;
    if (what == "LANG")
        set(found.language, QString::fromUtf8(value), m_changed, Fact::Tracks);
    else if (what == "NAME")
        set(found.name, QString::fromUtf8(value), m_changed, Fact::Tracks);
}

void PlayerReport::takeClipInfo(QByteArrayView rest, QByteArrayView value)
{
    // "NAMEn=Title" then "VALUEn=..."; containers spell the names as they like.
    if (rest.startsWith("NAME")) {
        // "NAME0=Title" stores index 0 and "title"; the "VALUE0=..." that follows then sets the
        // title. An unreadable number stores -1, so no value can match it.
        const auto at = index(rest.sliced(4));
        m_clipIndex = at ? *at : -1;
        m_clipName = value.toByteArray().toLower();
        return;
    }
    if (!rest.startsWith("VALUE") || index(rest.sliced(5)) != m_clipIndex || m_clipIndex < 0)
        return;
    QString *tag = m_clipName == "title"                              ? &m_facts.title
                   : m_clipName == "artist" || m_clipName == "author" ? &m_facts.artist
                   : m_clipName == "album"                            ? &m_facts.album
                                                                      : nullptr;
    if (tag)
        set(*tag, QString::fromUtf8(value), m_changed, Fact::Tags);
    // Each name serves one value; a second VALUE line with the same number is ignored until a new
    // NAME comes.
    m_clipIndex = -1;
}

PlayerTrack &PlayerReport::track(std::vector<PlayerTrack> &tracks, int id, bool external)
{
    for (PlayerTrack &known : tracks) {
        // Known tracks are looked for before the limit is checked, so those already listed can
        // still be updated when the list is full.
        if (known.id == id && known.external == external)
            return known;
    }
    if (tracks.size() >= TrackLimit)
        return m_overflow;
    // May move the list's storage, which ends the life of references returned earlier for the same
    // list.
    tracks.push_back(PlayerTrack{id, {}, {}, external});
    m_changed |= Fact::Tracks;
    return tracks.back();
}
