// SPDX-License-Identifier: GPL-2.0-or-later
#include "KeyMap.h"

#include "HandsetKeys.h"

namespace {

using namespace HandsetKey;
using KeyMap::Action;
using KeyMap::Key;
using KeyMap::When;
using Verb = PlayerVerb::Kind;

// Keeps the playback keys in one constant table and looks rows up in it. The small builders fix
// the fields that rows of one kind share, so a table line states only what differs. A lookup goes
// by key code and by whether desktop rows count; it does not look at the pause state, which a row
// answers for separately through actsWhile.
constexpr Key command(int key, const char *plain, PlayerVerb verb, const char *menu = nullptr,
                      PlayerVerb menuVerb = {})
{
    return {key, false, Action::Command, When::Always, plain, menu, verb, menuVerb};
}

constexpr Key toggle(int key, Action action)
{
    // Both command strings stay null here, so the action has to be checked before plain or menu is
    // read.
    return {key, false, action, When::Always, nullptr, nullptr, {}, {}};
}

// A key that acts on the desktop only.
constexpr Key desktop(int key, Action action, When when = When::Always)
{
    return {key, true, action, when, nullptr, nullptr, {}, {}};
}

// A desktop key that asks the player for verb; the handset has no such key.
constexpr Key desktopCommand(int key, PlayerVerb verb)
{
    return {key, true, Action::Command, When::Always, nullptr, nullptr, verb, {}};
}

} // namespace

bool KeyMap::Key::actsWhile(bool paused) const
{
    // For a row that is not Always, the inner comparison is true for WhilePaused and false for
    // WhilePlaying, and must equal paused. MediaPlay while playing gives true == false, so it does
    // not act.
    return when == When::Always || (when == When::WhilePaused) == paused;
}

const std::vector<Key> &KeyMap::all()
{
    // Built on the first call and kept until exit, so row pointers from find stay valid. A
    // command's text and its verb state the same amount twice and must change together. The arrows
    // do not keep their names in the menu: Left sends down, Up left, Right up and Down right.
    static const std::vector<Key> table = {
        command(Digit1, "pausing_keep sub_delay -0.1\n", {Verb::SubtitleDelay, -0.1}),
        command(Digit2, "pausing_keep sub_delay 0.1\n", {Verb::SubtitleDelay, 0.1}),
        command(Digit3, "pausing_keep audio_delay -0.1\n", {Verb::AudioDelay, -0.1}),
        command(Digit4, "pausing_keep audio_delay 0.1\n", {Verb::AudioDelay, 0.1}),
        command(Enter, "pausing_keep osd\n", {Verb::CycleDisplay}),
        command(Left, "pausing_keep seek -60\n", {Verb::SeekBy, -60}, "pausing_keep menu down\n",
                menuVerb(MenuMove::Down)),
        command(Up, "pausing_keep seek -10\n", {Verb::SeekBy, -10}, "pausing_keep menu left\n",
                menuVerb(MenuMove::Left)),
        command(Right, "pausing_keep seek +60\n", {Verb::SeekBy, 60}, "pausing_keep menu up\n",
                menuVerb(MenuMove::Up)),
        command(Down, "pausing_keep seek +10\n", {Verb::SeekBy, 10}, "pausing_keep menu right\n",
                menuVerb(MenuMove::Right)),
        command(PageUp, "pausing_keep volume -1\n", {Verb::Volume, -1}),
        command(PageDown, "pausing_keep volume 1\n", {Verb::Volume, 1}),
        command(F3, "pausing_keep frame_step\n", {Verb::FrameStep}),
        command(F9, "pausing_keep seek -600\n", {Verb::SeekBy, -600}, "pausing_keep menu ok\n",
                menuVerb(MenuMove::Ok)),
        command(F11, "pausing_keep seek +600\n", {Verb::SeekBy, 600}, "pausing_keep menu cancel\n",
                menuVerb(MenuMove::Cancel)),
        command(F25, "pausing_keep mute\n", {Verb::Mute}),
        toggle(Return, Action::Pause),
        toggle(F1, Action::Menu),
        toggle(F2, Action::Quit),
        desktop(Space, Action::Pause),
        desktop(Escape, Action::Quit),
        desktop(LetterQ, Action::Quit),
        desktop(LetterF, Action::FullScreen),
        desktopCommand(LetterO, {Verb::CycleDisplay}),
        desktopCommand(Home, {Verb::SeekTo, 0}),
        desktop(MediaPlayPause, Action::Pause),
        desktop(MediaPlay, Action::Pause, When::WhilePaused),
        desktop(MediaPause, Action::Pause, When::WhilePlaying),
        desktop(MediaStop, Action::Quit),
    };
    return table;
}

const Key *KeyMap::find(int key, bool withDesktopKeys)
{
    // The first row that fits wins. Without desktop keys the search passes over desktop rows, so
    // Space ends in null while Return still finds its pause row.
    for (const Key &row : all()) {
        if (row.key == key && (withDesktopKeys || !row.desktopOnly))
            return &row;
    }
    return nullptr;
}
