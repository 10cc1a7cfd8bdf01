// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/WindowRules.h"

// Each constant is built by a lambda run on the spot, so rules are set by name and the result
// stays const.
const WindowRules WindowRules::handset = [] {
    WindowRules rules;
    rules.pauseOnFocusOut = true;
    return rules;
}();

const WindowRules WindowRules::desktop = [] {
    WindowRules rules;
    rules.pauseOnMinimise = true;
    rules.needsPress = true;
    rules.hasScreen = true;
    rules.followsPlayer = true;
    rules.desktopKeys = true;
    return rules;
}();
