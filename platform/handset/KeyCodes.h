// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYCODES_H
#define KEYCODES_H

// The handset's key codes are those of Qt 2: special keys live at 0x1000 + n, where Qt 6
// puts the same key at 0x01000000 + n. Printable keys have the same code in both.
namespace KeyCodes {

// Qt 6 key code to the handset code. Codes that are already handset codes come back unchanged.
int toHandset(int qtKey);

// Handset code back to the Qt 6 code, for widgets that rely on Qt's own key handling.
int toQt(int handsetKey);

} // namespace KeyCodes

#endif // KEYCODES_H
