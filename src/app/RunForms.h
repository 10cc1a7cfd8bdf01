// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNFORMS_H
#define RUNFORMS_H

class AboutForm;
class ClockBoost;
class PlayerEnding;
class PlayerSetup;
struct WindowRules;

// What the runs of a mode take from it: the parts that differ by mode, which the run plan
// hands to the units that use them. Filled by name (HandsetForms, DesktopForms), so that no
// two can change places unseen.
struct RunForms
{
    ClockBoost *clock = nullptr;
    PlayerEnding *ending = nullptr;
    const PlayerSetup *setup = nullptr;
    const WindowRules *windows = nullptr;
    const AboutForm *about = nullptr;
    // Without the handset's system settings, the user-interface language stands in for them.
    bool localeLanguage = false;
    // A run serves the media keys and media widgets (MediaControl).
    bool mediaControl = false;
};

#endif // RUNFORMS_H
