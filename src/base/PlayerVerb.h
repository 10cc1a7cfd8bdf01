// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERVERB_H
#define PLAYERVERB_H

// What a key or a request asks of the player, by what it means rather than how a player
// program spells it.
struct PlayerVerb
{
    enum class Kind {
        None,
        SubtitleDelay, // amount: seconds more
        AudioDelay,    // amount: seconds more
        CycleDisplay,  // the next TimeDisplay
        SeekBy,        // amount: seconds on (negative: back)
        SeekTo,        // amount: the position, in seconds from the start
        Volume,        // amount: steps up (negative: down)
        FrameStep,     // one frame on, then paused
        Mute,
        Menu, // amount: a MenuMove
    };
    Kind kind = Kind::None;
    double amount = 0;
};

// Moves in the player's own on-screen menu.
enum class MenuMove { Open, Close, Up, Down, Left, Right, Ok, Cancel };

constexpr PlayerVerb menuVerb(MenuMove move)
{
    return {PlayerVerb::Kind::Menu, double(int(move))};
}

#endif // PLAYERVERB_H
