// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPFORMS_H
#define DESKTOPFORMS_H

struct ModeForms;

// The forms of the desktop: the power profile for the clock, our own player ended in order,
// the player in our window and followed, the browse-and-play loop, the operands as files,
// the user's own settings, the locale's language and the media control.
const ModeForms &desktopForms();

#endif // DESKTOPFORMS_H
