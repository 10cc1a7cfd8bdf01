// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/WindowRules.h"

const WindowRules WindowRules::handset{true, false, false, false, false, false};
const WindowRules WindowRules::desktop{false, true, true, true, true, true};
