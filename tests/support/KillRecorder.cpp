// SPDX-License-Identifier: GPL-2.0-or-later
#include "KillRecorder.h"

#include <sys/syscall.h>
#include <unistd.h>

// Takes the place of the C library's kill(); the raw system call keeps it from calling itself.
std::vector<KillCall> killCalls;

extern "C" int kill(pid_t target, int sig)
{
    killCalls.push_back({target, sig});
    if (target <= 0)
        return 0;
    return int(::syscall(SYS_kill, target, sig));
}
