// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYCOMMANDS_H
#define KEYCOMMANDS_H

#include "HandsetKeys.h"

// The playback keys and the slave command each must send, in plain mode and with the player's
// menu open (null: the plain command), as the tests expect them. The quit key (HandsetKey::F2)
// is not here; the last rows are keys that send nothing.
struct KeyCommand
{
    const char *name;
    int key;
    const char *plain;
    const char *menu;
};

// The key that opens and closes the player's menu.
inline constexpr int KeyMenu = HandsetKey::F1;

inline constexpr KeyCommand keyCommands[] = {
    {"1", HandsetKey::Digit1, "pausing_keep sub_delay -0.1\n", nullptr},
    {"2", HandsetKey::Digit2, "pausing_keep sub_delay 0.1\n", nullptr},
    {"3", HandsetKey::Digit3, "pausing_keep audio_delay -0.1\n", nullptr},
    {"4", HandsetKey::Digit4, "pausing_keep audio_delay 0.1\n", nullptr},
    {"Return", HandsetKey::Return, "pause\n", nullptr},
    {"Enter", HandsetKey::Enter, "pausing_keep osd\n", nullptr},
    {"Left", HandsetKey::Left, "pausing_keep seek -60\n", "pausing_keep menu down\n"},
    {"Up", HandsetKey::Up, "pausing_keep seek -10\n", "pausing_keep menu left\n"},
    {"Right", HandsetKey::Right, "pausing_keep seek +60\n", "pausing_keep menu up\n"},
    {"Down", HandsetKey::Down, "pausing_keep seek +10\n", "pausing_keep menu right\n"},
    {"Prior", HandsetKey::PageUp, "pausing_keep volume -1\n", nullptr},
    {"Next", HandsetKey::PageDown, "pausing_keep volume 1\n", nullptr},
    {"F1", KeyMenu, "pausing_keep menu main\n", "pausing_keep menu hide\n"},
    {"F3", HandsetKey::F3, "pausing_keep frame_step\n", nullptr},
    {"F9", HandsetKey::F9, "pausing_keep seek -600\n", "pausing_keep menu ok\n"},
    {"F11", HandsetKey::F11, "pausing_keep seek +600\n", "pausing_keep menu cancel\n"},
    {"F25", HandsetKey::F25, "pausing_keep mute\n", nullptr},
    {"unmapped A", 'A', "", nullptr},
    {"unmapped Escape", HandsetKey::Escape, "", nullptr},
    {"unmapped F4", HandsetKey::F4, "", nullptr},
};

#endif // KEYCOMMANDS_H
