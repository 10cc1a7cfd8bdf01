// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYMAP_H
#define KEYMAP_H

#include "Player.h"

#include <vector>

// The playback keys: what releasing each key does while a file plays, in both modes. A row
// marked for the desktop acts only there; every other row acts in both. The handset sends a
// row's slave commands as they stand; the desktop asks its player for what they mean (the
// verbs). The playback window acts by this one table, and the tests hold the --help text and
// the manual page to it.
namespace KeyMap {

enum class Action {
    Command,    // sends its command, or its menu command while the player's menu is open
    Pause,      // pauses, or plays on
    Menu,       // opens the player's menu, or closes it
    Quit,       // the quit key's exit sequence
    FullScreen, // the desktop window's full screen on or off
};

// When a key acts: in either pause state, or in one of them only.
enum class When { Always, WhilePaused, WhilePlaying };

struct Key
{
    int key; // the handset code (HandsetKeys.h)
    bool desktopOnly;
    Action action;
    When when;
    const char *plain;   // Command: the slave command
    const char *menu;    // Command: the one while the player's menu is open; null means plain
    PlayerVerb verb;     // Command: what plain means
    PlayerVerb menuVerb; // Command: what menu means; Kind::None where menu is null

    // True when the key acts in the pause state paused.
    bool actsWhile(bool paused) const;
};

// Every row, in the table's order.
const std::vector<Key> &all();

// The row of key, with the desktop's rows or without them; null for a key that does nothing.
const Key *find(int key, bool withDesktopKeys);

} // namespace KeyMap

#endif // KEYMAP_H
