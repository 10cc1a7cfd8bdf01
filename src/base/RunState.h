// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNSTATE_H
#define RUNSTATE_H

#include <QByteArray>

class ZLng;

// The state of one run of the program: made where the process begins and handed to the units
// that use it. It must outlive the process's exit handlers and the termination watchdog, which
// may still read it (the channel, the player, the CPU boost) after the entry has returned.
class RunState final
{
    Q_DISABLE_COPY_MOVE(RunState)

public:
    RunState() = default;

    int mfd = -1;         // write end of the slave channel to the player, -1 when there is none
    int pid = 0;          // the player's process id: 0 before the launch, -1 when none was created
    int paused = 0;       // our own record of the player's pause state
    int menu_mode = 0;    // our own record of the player's on-screen menu state
    ZLng *lng = nullptr;  // the language strings; null until the file choice loads them for good
    bool maxCPU = true;   // the CPU boost option, as the settings and the browser's menu set it
    QByteArray binFolder; // the folder of the program (the install's bin/), ending in "/"
};

#endif // RUNSTATE_H
