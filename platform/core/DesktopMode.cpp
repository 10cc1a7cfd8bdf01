// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/DesktopMode.h"

namespace {
// formFor() without a mode reads this through current(), so a form picked before set() is the
// handset's.
DesktopMode::Mode runMode = DesktopMode::Mode::Handset;
}

namespace DesktopMode {

Choice parseChoice(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true"))
        return Choice::On;
    if (v == QLatin1String("false"))
        return Choice::Off;
    return Choice::Auto;
}

Mode resolve(Choice choice, bool cardFolderExists)
{
    switch (choice) {
    case Choice::On:
        return Mode::Desktop;
    case Choice::Off:
        return Mode::Handset;
    case Choice::Auto:
        break;
    }
    // Reached by Auto alone: On and Off have returned above, so the card folder never overrules an
    // explicit choice.
    return cardFolderExists ? Mode::Handset : Mode::Desktop;
}

void set(Mode mode)
{
    runMode = mode;
}

Mode current()
{
    return runMode;
}

} // namespace DesktopMode
