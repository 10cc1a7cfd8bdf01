// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KORVANI_H
#define KORVANI_H

class RunState;

// The process entry: parses the command line, chooses or takes the file, starts the player
// and runs the playback window until the quit key, with run as the run's state. run must
// outlive the process's exit handlers (static storage). Returns the exit status.
int korvani_main(RunState &run, int argc, char **argv);

#endif // KORVANI_H
