// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYMAP_H
#define KEYMAP_H

#include "base/PlayerVerb.h"

#include <vector>

// The playback keys: what releasing each key does while a file plays, in both modes. A row
// marked for the desktop acts only there; every other row acts in both. The handset sends a
// row's slave commands as they stand; the desktop asks its player for what they mean (the
// verbs). The playback window acts by this one table, and --help and the manual page describe
// the keys by its words (KeyDocs).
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

// What --help and the manual page say of a key (KeyDocs). keys is the key column: the row's key
// as Qt names it, with the other keys told with it, as in "1 / 2" or "O, Enter". The rows right
// after it that it names have no description of their own (keys is null): this is their line.
struct Description
{
    const char *keys;
    const char *help;   // --help's words; each '\n' goes on below, further in
    const char *manual; // the manual page's, in roff, without the entry's .TP and key line
};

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
    Description text;    // all null on a row told on the line of the row before

    // True when the key acts in the pause state paused.
    bool actsWhile(bool paused) const;

    // This row with its description.
    constexpr Key described(const char *keys, const char *help, const char *manual) const
    {
        Key row = *this;
        row.text = {keys, help, manual};
        return row;
    }
};

// Every row, in the table's order: the order in which --help and the manual page tell them.
const std::vector<Key> &all();

// The row of key, with the desktop's rows or without them; null for a key that does nothing.
const Key *find(int key, bool withDesktopKeys);

} // namespace KeyMap

#endif // KEYMAP_H
