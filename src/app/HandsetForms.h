// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef HANDSETFORMS_H
#define HANDSETFORMS_H

struct ModeForms;

// The forms of the handset: its shell commands for the clock and the player's end, the player
// in a window of its own, one run, the operands all for the player, the handset's settings.
const ModeForms &handsetForms();

#endif // HANDSETFORMS_H
