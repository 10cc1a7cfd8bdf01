// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/KeyMap.h"

#include "core/HandsetKeys.h"

#include <iterator>

namespace {

using namespace HandsetKey;
using KeyMap::Action;
using KeyMap::Key;
using KeyMap::When;
using Verb = PlayerVerb::Kind;

// Builds a row for both modes that carries one request twice: as slave command text and as the
// verb that means the same. The two must be changed together, as in "seek -60" and {SeekBy, -60},
// or the modes would act differently. Leaving out menu and menuVerb gives a key with no separate
// menu command, such as F3.
constexpr Key command(int key, const char *plain, PlayerVerb verb, const char *menu = nullptr,
                      PlayerVerb menuVerb = {})
{
    // The values are matched to the fields of Key by position, so a field added or moved there
    // must be followed here and in the three helpers below. The last {} leaves the description
    // null until described() returns a copy with the words filled in.
    return {key, false, Action::Command, When::Always, plain, menu, verb, menuVerb, {}};
}

// Builds a both-modes row that is carried out by its action alone. Its command pointers are null
// and its verbs empty, so plain may be read only after the action has been checked to be Command.
constexpr Key toggle(int key, Action action)
{
    return {key, false, action, When::Always, nullptr, nullptr, {}, {}, {}};
}

// A key that acts on the desktop only.
constexpr Key desktop(int key, Action action, When when = When::Always)
{
    // The first flag is what makes find() hide the row when desktop keys are not wanted. The pause
    // condition is open to the caller only here: the table uses it to let MediaPlay act only while
    // paused and MediaPause only while playing, both with the Pause action.
    return {key, true, action, when, nullptr, nullptr, {}, {}, {}};
}

// A desktop key that asks the player for verb; the handset has no such key.
constexpr Key desktopCommand(int key, PlayerVerb verb)
{
    // This is a Command row whose plain is null, unlike those made by command(). It has nothing to
    // send as text, so the handset must look keys up without the desktop rows.
    return {key, true, Action::Command, When::Always, nullptr, nullptr, verb, {}, {}};
}

// The rows, in the order the key lists of --help and the manual page tell them. A row without a
// description of its own is told on the line of the row before it.
constexpr Key Rows[] = {
    command(Digit1, "pausing_keep sub_delay -0.1\n", {Verb::SubtitleDelay, -0.1})
        .described("1 / 2", "subtitle delay -0.1 s / +0.1 s", "Subtitle delay \\-0.1 s / +0.1 s."),
    command(Digit2, "pausing_keep sub_delay 0.1\n", {Verb::SubtitleDelay, 0.1}),
    command(Digit3, "pausing_keep audio_delay -0.1\n", {Verb::AudioDelay, -0.1})
        .described("3 / 4", "audio delay -0.1 s / +0.1 s", "Audio delay \\-0.1 s / +0.1 s."),
    command(Digit4, "pausing_keep audio_delay 0.1\n", {Verb::AudioDelay, 0.1}),
    toggle(Return, Action::Pause).described("Return", "pause, and play on", "Pause, and play on."),
    command(Enter, "pausing_keep osd\n", {Verb::CycleDisplay})
        .described("Enter", "on-screen display (the keypad's Enter)",
                   "On-screen display (the keypad's Enter)."),
    command(Left, "pausing_keep seek -60\n", {Verb::SeekBy, -60}, "pausing_keep menu down\n",
            menuVerb(MenuMove::Down))
        .described("Left / Right", "seek -60 s / +60 s [menu down / up]",
                   "Seek \\-60 s / +60 s [menu: down / up]."),
    command(Right, "pausing_keep seek +60\n", {Verb::SeekBy, 60}, "pausing_keep menu up\n",
            menuVerb(MenuMove::Up)),
    command(Up, "pausing_keep seek -10\n", {Verb::SeekBy, -10}, "pausing_keep menu left\n",
            menuVerb(MenuMove::Left))
        .described("Up / Down", "seek -10 s / +10 s [menu left / right]",
                   "Seek \\-10 s / +10 s [menu: left / right]."),
    command(Down, "pausing_keep seek +10\n", {Verb::SeekBy, 10}, "pausing_keep menu right\n",
            menuVerb(MenuMove::Right)),
    command(PageUp, "pausing_keep volume -1\n", {Verb::Volume, -1})
        .described("PgUp / PgDown", "volume down / up", "Volume down / up."),
    command(PageDown, "pausing_keep volume 1\n", {Verb::Volume, 1}),
    toggle(F1, Action::Menu)
        .described("F1", "open the player's menu [close it]", "Open the player's menu [close it]."),
    toggle(F2, Action::Quit)
        .described("F2",
                   "stop the player: the handset quits, the desktop goes back to\n"
                   "the browser (or quits, after korvani FILE)",
                   "Stop the player.\n"
                   "The handset mode then quits; the desktop mode goes back to the file "
                   "browser, or quits when\n"
                   "the run was started with a file."),
    command(F3, "pausing_keep frame_step\n", {Verb::FrameStep})
        .described("F3", "one frame on", "One frame on."),
    command(F9, "pausing_keep seek -600\n", {Verb::SeekBy, -600}, "pausing_keep menu ok\n",
            menuVerb(MenuMove::Ok))
        .described("F9 / F11", "seek -600 s / +600 s [menu ok / cancel]",
                   "Seek \\-600 s / +600 s [menu: ok / cancel]."),
    command(F11, "pausing_keep seek +600\n", {Verb::SeekBy, 600}, "pausing_keep menu cancel\n",
            menuVerb(MenuMove::Cancel)),
    command(F25, "pausing_keep mute\n", {Verb::Mute}).described("F25", "mute", "Mute."),
    desktop(Space, Action::Pause).described("Space", "pause, and play on", "Pause, and play on."),
    desktop(Escape, Action::Quit)
        .described("Esc, Q", "stop the player, as F2", "Stop the player, as\n.BR F2 ."),
    desktop(LetterQ, Action::Quit),
    desktop(LetterF, Action::FullScreen)
        .described("F",
                   "full screen on and off (so does a double click); it ends\n"
                   "with the playback",
                   "Full screen on and off; so does a double click.\n"
                   "Full screen ends with the playback: the browser comes back in the "
                   "window's own size."),
    // The handset's Enter steps the same display on the desktop.
    desktopCommand(LetterO, {Verb::CycleDisplay})
        .described("O, Enter",
                   "what the picture shows all along, in turn: nothing, the\n"
                   "time, the time and the length; kept for the run",
                   "What the picture shows all along, in turn: nothing, the time, the time "
                   "and the length; the\n"
                   "choice is kept for the next files of the run."),
    desktopCommand(Home, {Verb::SeekTo, 0})
        .described("Home", "back to the start (a file starts where it was left)",
                   "Back to the start of the file: a file that was stopped part-way starts "
                   "where it was left."),
    desktop(MediaPlay, Action::Pause, When::WhilePaused)
        .described("Media Play, Media Pause", "play on, pause", "Play on; pause."),
    desktop(MediaPause, Action::Pause, When::WhilePlaying),
    desktop(MediaPlayPause, Action::Pause)
        .described("Toggle Media Play/Pause", "pause, and play on", "Pause, and play on."),
    desktop(MediaStop, Action::Quit)
        .described("Media Stop", "stop the player, as F2", "Stop the player, as\n.BR F2 ."),
};

} // namespace

// Tells from the row's condition alone whether the key counts now; find() does not look at the
// condition, so a caller has to ask here as well.
bool KeyMap::Key::actsWhile(bool paused) const
{
    // Always is tested first because the comparison after it would treat it like WhilePlaying. For
    // the other two, both sides must agree: WhilePaused with paused true gives true == true and
    // acts, WhilePlaying with paused true gives false == true and does not.
    return when == When::Always || (when == When::WhilePaused) == paused;
}

const std::vector<Key> &KeyMap::all()
{
    // The vector is filled from Rows on the first call and kept for the rest of the run, so
    // references and the row pointers from find() stay valid. It is const, and its strings are the
    // literals of the table, not copies.
    static const std::vector<Key> table(std::begin(Rows), std::end(Rows));
    return table;
}

// Searches the table from the top and returns the first row that fits, so a second visible row for
// the same key would never be reached.
const Key *KeyMap::find(int key, bool withDesktopKeys)
{
    for (const Key &row : all()) {
        // A desktop row that is not wanted is passed over and the search goes on. Space without
        // the desktop keys matches no other row and ends in null, while Return is found either
        // way.
        if (row.key == key && (withDesktopKeys || !row.desktopOnly))
            return &row;
    }
    return nullptr;
}
