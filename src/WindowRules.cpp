// SPDX-License-Identifier: GPL-2.0-or-later
#include "WindowRules.h"

#include "DesktopMode.h"

// Keeps one fixed rule set per mode and returns a reference to whichever fits the mode at that
// call.
const WindowRules WindowRules::handset{true, false, false, false, false, false};
const WindowRules WindowRules::desktop{false, true, true, true, true, true};

const WindowRules &windowRules()
{
    return DesktopMode::isEnabled() ? WindowRules::desktop : WindowRules::handset;
}
