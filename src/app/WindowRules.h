// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef WINDOWRULES_H
#define WINDOWRULES_H

// What differs between the handset's and the desktop's playback window: one form for each
// mode, the window taking the form of its run when it is made.
// Each rule is off unless a form turns it on by name.
struct WindowRules
{
    bool pauseOnFocusOut = false; // losing the keyboard focus pauses (handset)
    bool pauseOnMinimise = false; // minimising or hiding the window pauses (desktop)
    bool needsPress = false;      // a release acts only after its press reached this window
    bool hasScreen = false;       // the window holds a PlaybackScreen
    bool followsPlayer = false;   // the player's own end ends the run
    bool desktopKeys = false;     // the key map's desktop rows act too

    static const WindowRules handset;
    static const WindowRules desktop;
};

#endif // WINDOWRULES_H
