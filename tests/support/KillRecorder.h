// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KILLRECORDER_H
#define KILLRECORDER_H

#include <sys/types.h>
#include <vector>

// A test executable that links KillRecorder.cpp takes every kill() of the program: each call is
// recorded, and only signals to real children (pid > 0) are passed on, so that a wrong pid of
// 0 or -1 can never hit the machine.
struct KillCall
{
    pid_t pid;
    int sig;
};

extern std::vector<KillCall> killCalls;

#endif // KILLRECORDER_H
