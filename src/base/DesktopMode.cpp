// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/DesktopMode.h"

namespace {
// formFor() reads this through isEnabled(), so a form picked before setEnabled() has run is the
// handset's.
bool desktopEnabled = false;
}

namespace DesktopMode {

Choice parseChoice(const QString &value)
{
    // " TRUE " becomes "true" here, so one spelling of each word is enough below; "yes" or "1"
    // matches neither.
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("true"))
        return Choice::On;
    if (v == QLatin1String("false"))
        return Choice::Off;
    return Choice::Auto;
}

bool resolve(Choice choice, bool cardFolderExists)
{
    switch (choice) {
    case Choice::On:
        return true;
    case Choice::Off:
        return false;
    case Choice::Auto:
        break;
    }
    return !cardFolderExists;
}

void setEnabled(bool enabled)
{
    desktopEnabled = enabled;
}

bool isEnabled()
{
    return desktopEnabled;
}

} // namespace DesktopMode
