// SPDX-License-Identifier: GPL-2.0-or-later
#include "PlaybackStartLine.h"

#include <algorithm>

namespace {

// Finds one exact line in output that arrives in pieces of any size. take() gathers the pieces in
// m_pending and moves from line start to line start: it finishes a line being skipped, passes over
// an echoed name, then compares a whole line with StartLine. What cannot be decided yet waits for
// the next piece.
constexpr QByteArrayView StartLine("Starting playback...\n");
// The lines that echo a name: the player's own, and its identification's.
constexpr QByteArrayView EchoForms[][2] = {{"Playing ", ".\n"}, {"ID_FILENAME=", "\n"}};

} // namespace

PlaybackStartLine::PlaybackStartLine(std::vector<QByteArray> names)
{
    for (const QByteArray &name : names) {
        for (const auto &form : EchoForms)
            m_echoes.push_back(form[0].toByteArray() + name + form[1].toByteArray());
    }
}

bool PlaybackStartLine::take(QByteArrayView data)
{
    if (m_seen)
        return true;
    m_pending.append(data);
    for (;;) {
        if (m_skipping) {
            const qsizetype end = m_pending.indexOf('\n');
            if (end < 0) {
                m_pending.clear();
                return false;
            }
            m_pending.remove(0, end + 1);
            m_skipping = false;
        }
        const qsizetype echo = echoLength();
        if (echo < 0)
            return false;
        // Each echo ends in a newline, so what follows it is again the start of a line.
        if (echo > 0) {
            m_pending.remove(0, echo);
            continue;
        }
        if (!takeLine())
            return false;
        if (m_seen) {
            m_pending.clear();
            return true;
        }
    }
}

qsizetype PlaybackStartLine::echoLength() const
{
    const QByteArrayView pending(m_pending);
    // The longest echo that is there, unless a longer one may still come.
    qsizetype longest = 0;
    // With the names "a" and "a.\nb", the output "Playing a.\n" matches one echo but may still
    // grow into the other, hence -1; a following "X" settles it at 11.
    for (const QByteArray &echo : m_echoes) {
        if (pending.startsWith(echo))
            longest = std::max(longest, echo.size());
        else if (QByteArrayView(echo).startsWith(pending))
            return -1;
    }
    return longest;
}

bool PlaybackStartLine::takeLine()
{
    const qsizetype end = m_pending.indexOf('\n');
    // StartLine is 21 bytes with its newline: 20 bytes without one may still become it, 21 cannot.
    if (end < 0) {
        // Longer than the line already: it is another.
        m_skipping = m_pending.size() >= StartLine.size();
        if (m_skipping)
            m_pending.clear();
        return false;
    }
    m_seen = QByteArrayView(m_pending).first(end + 1) == StartLine;
    m_pending.remove(0, end + 1);
    return true;
}
