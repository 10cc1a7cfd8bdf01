// SPDX-License-Identifier: GPL-2.0-or-later
#include "KeyMap.h"

#include "HandsetKeys.h"
#include "ModeForms.h"

namespace {

using namespace HandsetKey;
using KeyMap::Action;
using KeyMap::Key;
using KeyMap::When;
using Change = PlayerChange;

constexpr Key command(int key, const char *plain, const char *menu = nullptr,
                      PlayerChange shows = Change::Nothing)
{
    return {key, false, Action::Command, When::Always, plain, menu, shows};
}

constexpr Key toggle(int key, Action action)
{
    return {key, false, action, When::Always, nullptr, nullptr, Change::Nothing};
}

// A key that acts on the desktop only.
constexpr Key desktop(int key, Action action, When when = When::Always)
{
    return {key, true, action, when, nullptr, nullptr, Change::Nothing};
}

} // namespace

bool KeyMap::Key::actsWhile(bool paused) const
{
    return when == When::Always || (when == When::WhilePaused) == paused;
}

const std::vector<Key> &KeyMap::all()
{
    static const std::vector<Key> table = {
        command(Digit1, "pausing_keep sub_delay -0.1\n"),
        command(Digit2, "pausing_keep sub_delay 0.1\n"),
        command(Digit3, "pausing_keep audio_delay -0.1\n"),
        command(Digit4, "pausing_keep audio_delay 0.1\n"),
        command(Enter, "pausing_keep osd\n"),
        command(Left, "pausing_keep seek -60\n", "pausing_keep menu down\n", Change::Seek),
        command(Up, "pausing_keep seek -10\n", "pausing_keep menu left\n", Change::Seek),
        command(Right, "pausing_keep seek +60\n", "pausing_keep menu up\n", Change::Seek),
        command(Down, "pausing_keep seek +10\n", "pausing_keep menu right\n", Change::Seek),
        command(PageUp, "pausing_keep volume -1\n", nullptr, Change::Volume),
        command(PageDown, "pausing_keep volume 1\n", nullptr, Change::Volume),
        command(F3, "pausing_keep frame_step\n", nullptr, Change::Stepped),
        command(F9, "pausing_keep seek -600\n", "pausing_keep menu ok\n", Change::Seek),
        command(F11, "pausing_keep seek +600\n", "pausing_keep menu cancel\n", Change::Seek),
        command(F25, "pausing_keep mute\n"),
        toggle(Return, Action::Pause),
        toggle(F1, Action::Menu),
        toggle(F2, Action::Quit),
        desktop(Space, Action::Pause),
        desktop(Escape, Action::Quit),
        desktop(LetterQ, Action::Quit),
        desktop(LetterF, Action::FullScreen),
        desktop(MediaPlayPause, Action::Pause),
        desktop(MediaPlay, Action::Pause, When::WhilePaused),
        desktop(MediaPause, Action::Pause, When::WhilePlaying),
        desktop(MediaStop, Action::Quit),
    };
    return table;
}

const Key *KeyMap::find(int key, bool withDesktopKeys)
{
    for (const Key &row : all()) {
        if (row.key == key && (withDesktopKeys || !row.desktopOnly))
            return &row;
    }
    return nullptr;
}
