// SPDX-License-Identifier: GPL-2.0-or-later
#include "PauseReport.h"

namespace {

// Longer than any line looked for: the rest of a longer one is not kept.
constexpr qsizetype LineLimit = 160;
// A step while paused prints one status line, at most two when two commands came together.
constexpr int PlayingAfter = 3;

} // namespace

PauseReport::Change PauseReport::take(QByteArrayView data)
{
    Change change = Change::None;
    for (const char c : data) {
        if (c == '\n' || c == '\r') {
            const Change now = line();
            if (now != Change::None)
                change = now;
            continue;
        }
        if (m_line.size() < LineLimit)
            m_line.append(c);
        else
            m_overlong = true;
    }
    return change;
}

PauseReport::Change PauseReport::line()
{
    const QByteArray text = m_overlong ? QByteArray() : m_line;
    m_line.clear();
    m_overlong = false;
    if (text == "ID_PAUSED") {
        m_statusLines = 0;
        return Change::Paused;
    }
    if (text.startsWith("A:") || text.startsWith("V:")) {
        ++m_statusLines;
        if (m_statusLines == PlayingAfter)
            return Change::Playing;
    }
    return Change::None;
}
