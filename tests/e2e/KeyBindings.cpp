// SPDX-License-Identifier: GPL-2.0-or-later
#include "KeyBindings.h"

#include <X11/Xlib.h>

#include <memory>

// Reads the server's keyboard map into a local copy, settles each name in turn against it and
// sends back only the rows it alters. A keysym found unshifted is cleared from the shifted levels,
// one on a shifted level only stays as it is, and one found nowhere goes into the next free row.
// The copy changes together with the server's map, so later names see what earlier ones did.
bool bindKeysyms(const QString &display, const QStringList &keysyms)
{
    const std::unique_ptr<Display, int (*)(Display *)> x(
        XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
    if (!x)
        return false;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(x.get(), &first, &last);
    int perCode = 0;
    KeySym *map = XGetKeyboardMapping(x.get(), KeyCode(first), last - first + 1, &perCode);
    if (!map)
        return false;
    // The map is one flat array with perCode keysyms for each keycode: with first 8 and perCode 7,
    // keycode 10 at level 1 is entry 2 * 7 + 1 = 15.
    const auto at = [&](int code, int level) -> KeySym & {
        return map[(code - first) * perCode + level];
    };
    const auto isFree = [&](int code) {
        for (int level = 0; level < perCode; ++level) {
            if (at(code, level) != NoSymbol)
                return false;
        }
        return true;
    };
    bool bound = true;
    int spare = first;
    for (const QString &name : keysyms) {
        KeySym sym = XStringToKeysym(name.toLatin1().constData());
        if (sym == NoSymbol) {
            bound = false;
            continue;
        }
        bool plain = false;
        for (int code = first; code <= last; ++code)
            plain = plain || at(code, 0) == sym;
        if (plain) {
            // Typed through a shifted level of another key, the keysym may not be what the
            // program's keyboard description gives for that key and level.
            for (int code = first; code <= last; ++code) {
                bool changed = false;
                for (int level = 1; level < perCode; ++level) {
                    if (at(code, level) == sym) {
                        at(code, level) = NoSymbol;
                        changed = true;
                    }
                }
                if (changed)
                    XChangeKeyboardMapping(x.get(), code, perCode, &at(code, 0), 1);
            }
            continue;
        }
        if (XKeysymToKeycode(x.get(), sym) != 0)
            continue; // on a shifted level only, as capital letters are
        while (spare <= last && !isFree(spare))
            ++spare;
        if (spare > last) {
            bound = false;
            break;
        }
        // With the copy changed as well, a name listed twice is plain the second time and takes no
        // second keycode.
        at(spare, 0) = sym;
        XChangeKeyboardMapping(x.get(), spare, perCode, &at(spare, 0), 1);
        ++spare;
    }
    XFree(map);
    // Waits until the server has handled the changes, so they are in force on return.
    XSync(x.get(), False);
    return bound;
}
