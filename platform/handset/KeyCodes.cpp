// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/KeyCodes.h"

namespace {
constexpr int qtSpecialBase = 0x01000000;
constexpr int handsetSpecialBase = 0x1000;
// Qt 2 had no special key beyond this offset (F35 is 0x1052, Key_unknown 0xffff).
constexpr int specialRange = 0x0fff;
} // namespace

int KeyCodes::toHandset(int qtKey)
{
    const int offset = qtKey - qtSpecialBase;
    if (offset >= 0 && offset < specialRange)
        return handsetSpecialBase + offset;
    return qtKey;
}

int KeyCodes::toQt(int handsetKey)
{
    const int offset = handsetKey - handsetSpecialBase;
    if (offset >= 0 && offset < specialRange)
        return qtSpecialBase + offset;
    return handsetKey;
}
