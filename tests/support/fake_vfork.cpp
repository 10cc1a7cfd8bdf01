// SPDX-License-Identifier: GPL-2.0-or-later
// Preloaded into a program (LD_PRELOAD), makes its first TELVESSA_FAILED_VFORKS calls of vfork()
// fail with EAGAIN, as they do when the user may start no more processes. Later calls make the
// child with fork(), which gives all that vfork() promises.
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

int failed = 0;

} // namespace

pid_t vfork() noexcept
{
    const char *toFail = std::getenv("TELVESSA_FAILED_VFORKS");
    if (toFail && failed < std::atoi(toFail)) {
        ++failed;
        errno = EAGAIN;
        return -1;
    }
    return fork();
}
