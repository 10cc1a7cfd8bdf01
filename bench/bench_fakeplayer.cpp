// SPDX-License-Identifier: GPL-2.0-or-later
// Stands in for the player in the process benchmarks. As its very first action it writes the
// CLOCK_MONOTONIC time, in nanoseconds, to the file named by TELVESSA_BENCH_STAMP. With
// TELVESSA_BENCH_KEYS it then records: for every read of its standard input that returns bytes
// it writes the time of that read as one line into the file (a FIFO the benchmark reads), until
// its input ends. With TELVESSA_BENCH_HOLD it reads its input until that ends, as a player that
// plays on. With neither it exits.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool writeLine(int fd, long long value)
{
    char line[32];
    const int len = std::snprintf(line, sizeof line, "%lld\n", value);
    return ::write(fd, line, size_t(len)) == len;
}

} // namespace

int main()
{
    const long long started = monotonicNs();
    const char *path = std::getenv("TELVESSA_BENCH_STAMP");
    if (!path)
        return 1;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 1;
    const bool ok = writeLine(fd, started);
    ::close(fd);
    const char *keys = std::getenv("TELVESSA_BENCH_KEYS");
    char buf[4096];
    if (ok && !keys && std::getenv("TELVESSA_BENCH_HOLD")) {
        while (::read(0, buf, sizeof buf) > 0) {
        }
        return 0;
    }
    if (!ok || !keys)
        return ok ? 0 : 1;

    const int out = ::open(keys, O_WRONLY);
    if (out < 0)
        return 1;
    while (::read(0, buf, sizeof buf) > 0) {
        if (!writeLine(out, monotonicNs()))
            return 1;
    }
    return 0;
}
