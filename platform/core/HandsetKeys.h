// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef HANDSETKEYS_H
#define HANDSETKEYS_H

// The handset's key codes by name (Qt 2 codes, see KeyCodes for the conversion from Qt 6).
// Every part of the program and its tests names keys through these.
namespace HandsetKey {

inline constexpr int Escape = 0x1000;
inline constexpr int Return = 0x1004;
inline constexpr int Enter = 0x1005;
inline constexpr int Left = 0x1012;
inline constexpr int Up = 0x1013;
inline constexpr int Right = 0x1014;
inline constexpr int Down = 0x1015;
inline constexpr int PageUp = 0x1016;
inline constexpr int PageDown = 0x1017;
inline constexpr int F1 = 0x1030;
inline constexpr int F2 = 0x1031;
inline constexpr int F3 = 0x1032;
inline constexpr int F4 = 0x1033;
inline constexpr int F9 = 0x1038;
inline constexpr int F11 = 0x103a;
inline constexpr int F25 = 0x1048;
inline constexpr int F35 = 0x1052;
inline constexpr int Back = 0x1061;
inline constexpr int Digit1 = 0x31;
inline constexpr int Digit2 = 0x32;
inline constexpr int Digit3 = 0x33;
inline constexpr int Digit4 = 0x34;

// Keys a desktop keyboard has beyond the handset's: printable keys keep their codes, the media
// keys their Qt 6 codes less 0x01000000 - 0x1000, as every special key.
inline constexpr int Space = 0x20;
inline constexpr int LetterF = 0x46;
inline constexpr int LetterO = 0x4f;
inline constexpr int LetterQ = 0x51;
inline constexpr int Home = 0x1010;
inline constexpr int MediaPlay = 0x1080;
inline constexpr int MediaStop = 0x1081;
inline constexpr int MediaPause = 0x1085;
inline constexpr int MediaPlayPause = 0x1086;

} // namespace HandsetKey

#endif // HANDSETKEYS_H
