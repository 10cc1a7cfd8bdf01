// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef WINDOWRULES_H
#define WINDOWRULES_H

// What differs between the handset's and the desktop's playback window: one form for each
// mode, the window taking the form of its run when it is made.
struct WindowRules
{
    bool pauseOnFocusOut; // losing the keyboard focus pauses (handset)
    bool pauseOnMinimise; // minimising or hiding the window pauses (desktop)
    bool needsPress;      // a release acts only after its press reached this window
    bool hasScreen;       // the window holds a PlaybackScreen
    bool followsPlayer;   // the player's own end ends the run
    bool desktopKeys;     // the key map's desktop rows act too

    static const WindowRules handset;
    static const WindowRules desktop;
};

// The form for the mode of this run (DesktopMode).
#endif // WINDOWRULES_H
