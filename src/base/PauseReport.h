// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PAUSEREPORT_H
#define PAUSEREPORT_H

#include "base/PlayerLines.h"

#include <QByteArrayView>

// What the player's output says of its pause. It writes "ID_PAUSED" each time it pauses, and a
// status line ("A: ... V: ...", ended by "\r" as it rewrites itself) for every frame or piece of
// sound it plays. While paused, a command that reaches it steps it on by one status line before
// it pauses again; several status lines in a row say that it plays.
class PauseReport final
{
public:
    enum class Change { None, Paused, Playing };

    // Takes what the player wrote; returns what the last complete line of it changed.
    Change take(QByteArrayView data);
    // Takes one whole line of it, without its end; returns what it changed.
    Change takeLine(QByteArrayView line);

private:
    // Longer than any status line: a longer one is something else.
    static constexpr qsizetype StatusLimit = 160;

    PlayerLines m_lines{StatusLimit};
    int m_statusLines = 0; // status lines since the last pause
};

#endif // PAUSEREPORT_H
