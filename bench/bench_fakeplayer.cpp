// Stands in for the player in the start-up benchmark: writes the CLOCK_MONOTONIC time, in
// nanoseconds, to the file named by TELVESSA_BENCH_STAMP as its very first action and exits.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *path = std::getenv("TELVESSA_BENCH_STAMP");
    if (!path)
        return 1;
    char line[32];
    const int len = std::snprintf(line, sizeof line, "%lld\n",
                                  static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 1;
    const bool ok = ::write(fd, line, size_t(len)) == len;
    ::close(fd);
    return ok ? 0 : 1;
}
