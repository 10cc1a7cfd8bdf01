// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PauseReport.h"

namespace {

// A step while paused prints one status line, at most two when two commands came together.
constexpr int PlayingAfter = 3;

} // namespace

PauseReport::Change PauseReport::take(QByteArrayView data)
{
    Change change = Change::None;
    m_lines.take(data, [&](QByteArrayView line, char) {
        const Change now = takeLine(line);
        if (now != Change::None)
            change = now;
    });
    return change;
}

PauseReport::Change PauseReport::takeLine(QByteArrayView line)
{
    if (line == "ID_PAUSED") {
        m_statusLines = 0;
        return Change::Paused;
    }
    if (line.size() <= StatusLimit && (line.startsWith("A:") || line.startsWith("V:"))) {
        ++m_statusLines;
        if (m_statusLines == PlayingAfter)
            return Change::Playing;
    }
    return Change::None;
}
