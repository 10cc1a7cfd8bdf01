// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNSTATE_H
#define RUNSTATE_H

#include <QByteArray>

class ZLng;

// Run state shared by start-up, the playback window and the file open dialog; one of each per
// process.
extern int mfd;       // write end of the slave channel to the player, -1 when there is none
extern int pid;       // the player's process id: 0 before the launch, -1 when none was created
extern int paused;    // our own record of the player's pause state
extern int menu_mode; // our own record of the player's on-screen menu state
extern ZLng *lng;     // the language strings; null unless the file choice runs
extern bool maxCPU;   // the CPU boost option
extern QByteArray binFolder; // the folder of the program (the install's bin/), ending in "/"

#endif // RUNSTATE_H
