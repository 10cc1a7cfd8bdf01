// SPDX-License-Identifier: GPL-2.0-or-later
// Memory figures of a process as the kernel reports them in /proc/PID/status.
#ifndef BENCH_PROC_STATUS_H
#define BENCH_PROC_STATUS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

// A field of /proc/PROCESS/status in kB ("VmRSS", "VmHWM"); process is a pid or "self". -1
// when it cannot be read.
inline long statusKb(const std::string &process, const char *field)
{
    FILE *status = std::fopen(("/proc/" + process + "/status").c_str(), "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    }
    std::fclose(status);
    return kb;
}

} // namespace bench

#endif // BENCH_PROC_STATUS_H
