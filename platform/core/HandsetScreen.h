// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef HANDSETSCREEN_H
#define HANDSETSCREEN_H

// The handset's one screen, in pixels: the size of a keypad main window, and the smallest
// the desktop window gets.
namespace HandsetScreen {
inline constexpr int Width = 240;
inline constexpr int Height = 320;
} // namespace HandsetScreen

#endif // HANDSETSCREEN_H
