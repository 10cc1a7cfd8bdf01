// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYBACKSTARTLINE_H
#define PLAYBACKSTARTLINE_H

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Looks in the player's output, as it comes in pieces, for its own line "Starting playback...",
// a whole line of its own. A file's name can hold that line: the player echoes each name it
// was given in a line "Playing NAME." (and "ID_FILENAME=NAME" when it identifies the file),
// which may span several lines, and such an echo of one of the names it was given is passed
// over whole.
class PlaybackStartLine final
{
public:
    // names: the player's arguments, the names it may echo among them.
    explicit PlaybackStartLine(std::vector<QByteArray> names = {});

    // Takes the next piece of the output; true once the line has been seen.
    bool take(QByteArrayView data);
    bool seen() const { return m_seen; }

private:
    // At the start of m_pending: the length of an echo of a name, 0 when none begins there,
    // -1 while what came so far cannot tell.
    qsizetype echoLength() const;
    // Takes the line at the start of m_pending; false while it has not ended.
    bool takeLine();

    std::vector<QByteArray> m_echoes; // each echo of each name
    QByteArray m_pending;             // from the start of a line on, not yet looked at
    bool m_skipping = false;          // the line under way is known not to be the one
    bool m_seen = false;
};

#endif // PLAYBACKSTARTLINE_H
