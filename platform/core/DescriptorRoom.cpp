// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/DescriptorRoom.h"

#include <QByteArray>

#include <algorithm>
#include <poll.h>
#include <sys/resource.h>
#include <vector>

namespace DescriptorRoom {

int freeDescriptors(int limit)
{
    rlimit descriptors{};
    // A failed query counts as enough room, so spareTheWindowSystem() then changes nothing.
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return limit;
    const rlim_t soft = descriptors.rlim_cur;
    // Only the lowest numbers are looked at: beyond them every one is free.
    const rlim_t looked = std::min<rlim_t>(soft, 4096);
    std::vector<pollfd> fds(looked);
    for (rlim_t fd = 0; fd < looked; ++fd)
        fds[fd] = {int(fd), 0, 0};
    // The zero timeout makes this return at once, with POLLNVAL set for each number that is not
    // open.
    if (::poll(fds.data(), fds.size(), 0) < 0)
        return limit;
    // With a soft limit of 5000, the 904 numbers past 4096 are counted here.
    rlim_t free = soft - looked;
    for (const pollfd &p : fds)
        free += (p.revents & POLLNVAL) ? 1 : 0;
    // Capped before narrowing, as an unlimited rlim_t does not fit an int.
    return int(std::min<rlim_t>(free, rlim_t(limit)));
}

void spareTheWindowSystem()
{
    if (freeDescriptors() < Comfortable)
        qputenv("QT_XCB_NO_MITSHM", QByteArray("1"));
}

} // namespace DescriptorRoom
