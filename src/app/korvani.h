// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KORVANI_H
#define KORVANI_H

// The process entry: parses the command line, chooses or takes the file, starts the player
// and runs the playback window until the quit key. Returns the exit status.
int korvani_main(int argc, char **argv);

#endif // KORVANI_H
