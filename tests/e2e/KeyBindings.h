// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYBINDINGS_H
#define KEYBINDINGS_H

#include <QString>
#include <QStringList>

// Makes each of the X keysyms named in keysyms typeable on display the way a keyboard types it.
// A keysym outside the keyboard map gets a keycode of its own, taken from those that have none:
// xdotool would bind a spare keycode only for a moment, and a program that reads the new map
// when the key arrives may find the binding gone and see no key. A keysym that a key gives
// unshifted is taken off the shifted levels of other keys, which xdotool would otherwise pick
// (XF86AudioPause is Shift with XF86AudioPlay in Xvfb's map). Done once before the program
// starts, every keysym is in the map it reads. False when the display cannot be opened, a name
// is no keysym, or there are not enough free keycodes.
bool bindKeysyms(const QString &display, const QStringList &keysyms);

#endif // KEYBINDINGS_H
