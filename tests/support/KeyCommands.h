// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYCOMMANDS_H
#define KEYCOMMANDS_H

#include "core/HandsetKeys.h"

#include <QByteArray>

// What the desktop mode has the player show on its picture after a key; the handset mode
// sends none of these.
namespace OnScreen {
// A player that never said where it stands (the recording one).
inline constexpr char Paused[] = "pausing_keep osd_show_text \"Paused\" 86400000\n";
inline constexpr char Position[] = "pausing_keep osd_show_progression\n";
inline constexpr char Volume[] =
    "pausing_keep osd_show_property_text \"Volume ?(volume:${volume}%)\" 1500\n";
} // namespace OnScreen

// The playback keys and the slave command each must send, in plain mode and with the player's
// menu open (null: the plain command), as the tests expect them; shown is what the desktop
// mode adds after the plain command of a player that plays (null: nothing). xKey is the key's
// X keysym name, for xdotool; desktopPlain, where not null, is what the desktop sends in place
// of plain the first time. The quit key (HandsetKey::F2) is not here; the last rows are
// keys that send nothing.
struct KeyCommand
{
    const char *name;
    int key;
    const char *plain;
    const char *menu;
    const char *shown;
    const char *xKey;
    const char *desktopPlain = nullptr;
};

// The key that opens and closes the player's menu.
inline constexpr int KeyMenu = HandsetKey::F1;

inline constexpr KeyCommand keyCommands[] = {
    {"1", HandsetKey::Digit1, "pausing_keep sub_delay -0.1\n", nullptr, nullptr, "1"},
    {"2", HandsetKey::Digit2, "pausing_keep sub_delay 0.1\n", nullptr, nullptr, "2"},
    {"3", HandsetKey::Digit3, "pausing_keep audio_delay -0.1\n", nullptr, nullptr, "3"},
    {"4", HandsetKey::Digit4, "pausing_keep audio_delay 0.1\n", nullptr, nullptr, "4"},
    {"Return", HandsetKey::Return, "pause\n", nullptr, OnScreen::Paused, "Return"},
    {"Enter", HandsetKey::Enter, "pausing_keep osd\n", nullptr, nullptr, "KP_Enter",
     "pausing_keep osd 2\n"},
    {"Left", HandsetKey::Left, "pausing_keep seek -60\n", "pausing_keep menu down\n",
     OnScreen::Position, "Left"},
    {"Up", HandsetKey::Up, "pausing_keep seek -10\n", "pausing_keep menu left\n",
     OnScreen::Position, "Up"},
    {"Right", HandsetKey::Right, "pausing_keep seek +60\n", "pausing_keep menu up\n",
     OnScreen::Position, "Right"},
    {"Down", HandsetKey::Down, "pausing_keep seek +10\n", "pausing_keep menu right\n",
     OnScreen::Position, "Down"},
    {"Prior", HandsetKey::PageUp, "pausing_keep volume -1\n", nullptr, OnScreen::Volume, "Prior"},
    {"Next", HandsetKey::PageDown, "pausing_keep volume 1\n", nullptr, OnScreen::Volume, "Next"},
    {"F1", KeyMenu, "pausing_keep menu main\n", "pausing_keep menu hide\n", nullptr, "F1"},
    {"F3", HandsetKey::F3, "pausing_keep frame_step\n", nullptr, nullptr, "F3"},
    {"F9", HandsetKey::F9, "pausing_keep seek -600\n", "pausing_keep menu ok\n", OnScreen::Position,
     "F9"},
    {"F11", HandsetKey::F11, "pausing_keep seek +600\n", "pausing_keep menu cancel\n",
     OnScreen::Position, "F11"},
    {"F25", HandsetKey::F25, "pausing_keep mute\n", nullptr, nullptr, "F25"},
    {"unmapped A", 'A', "", nullptr, nullptr, "A"},
    {"unmapped Escape", HandsetKey::Escape, "", nullptr, nullptr, "Escape"},
    {"unmapped F4", HandsetKey::F4, "", nullptr, nullptr, "F4"},
};

// The bytes the key sends to a player that plays, in plain or menu mode; desktop adds what the
// desktop mode shows. In menu mode the keys with a menu command of their own show nothing.
inline QByteArray keyBytes(const KeyCommand &row, bool menuMode, bool desktop)
{
    if (menuMode && row.menu)
        return row.menu;
    const char *plain = desktop && row.desktopPlain ? row.desktopPlain : row.plain;
    return QByteArray(plain) + (desktop && row.shown ? row.shown : "");
}

// The desktop mode's keys beyond the handset's, and the handset keys that act differently
// there, with what each sends from a player paused or not. xKey is null for a key that no X
// keysym gives. The quit key's "quit\n" ends the run.
struct DesktopKeyCommand
{
    const char *name;
    int key; // the handset code; Qt 6 gives the same key as KeyCodes::toQt(key)
    bool pausedBefore;
    const char *bytes;
    const char *xKey;
};

inline constexpr char PauseAndShow[] = "pause\npausing_keep osd_show_text \"Paused\" 86400000\n";
// Playing on shows the position with a plain command: "pausing_keep" would pause again.
inline constexpr char PlayOnAndShow[] = "pause\nosd_show_progression\n";

inline constexpr DesktopKeyCommand desktopKeyCommands[] = {
    {"Space pauses", HandsetKey::Space, false, PauseAndShow, "space"},
    {"Space plays on", HandsetKey::Space, true, PlayOnAndShow, "space"},
    {"Escape stops", HandsetKey::Escape, false, "quit\n", "Escape"},
    {"q stops", HandsetKey::LetterQ, false, "quit\n", "q"},
    {"f sends the player nothing", HandsetKey::LetterF, false, "", "f"},
    {"o shows the time", HandsetKey::LetterO, false, "pausing_keep osd 2\n", "o"},
    {"Home starts over", HandsetKey::Home, false,
     "pausing_keep seek 0 2\npausing_keep osd_show_progression\n", "Home"},
    {"Play/Pause pauses", HandsetKey::MediaPlayPause, false, PauseAndShow, nullptr},
    {"Play/Pause plays on", HandsetKey::MediaPlayPause, true, PlayOnAndShow, nullptr},
    {"Play while playing", HandsetKey::MediaPlay, false, "", "XF86AudioPlay"},
    {"Play while paused", HandsetKey::MediaPlay, true, PlayOnAndShow, "XF86AudioPlay"},
    {"Pause while paused", HandsetKey::MediaPause, true, "", "XF86AudioPause"},
    {"Pause while playing", HandsetKey::MediaPause, false, PauseAndShow, "XF86AudioPause"},
    {"Stop", HandsetKey::MediaStop, false, "quit\n", "XF86AudioStop"},
    {"F2 as on the handset", HandsetKey::F2, false, "quit\n", "F2"},
};

// What the desktop sends where the picture is in its own window (an X display): the same
// commands without what the player would show, which the window's strip shows instead.
inline QByteArray withoutDisplay(const QByteArray &bytes)
{
    QByteArray commands;
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', from);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(from, end - from);
        if (!line.contains("osd"))
            commands += line;
        from = end;
    }
    return commands;
}

#endif // KEYCOMMANDS_H
