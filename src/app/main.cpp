// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/korvani.h"

#include "base/RunState.h"
#include "desktop/BusWorker.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A launcher may start us with standard input, output or error closed. Whatever we open next
// would take that number (the X connection, a settings file) and receive our key traces or
// debug lines, so /dev/null stands in for each closed one.
void openClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    openClosedStandardDescriptors();
    // Static: the exit handlers and the termination watchdog may read it after main returns.
    static RunState run;
    const int status = korvani_main(run, argc, argv);
    // The clock and the light given back over a bus are given back before the process goes.
    BusWorker::finishAll();
    return status;
}
