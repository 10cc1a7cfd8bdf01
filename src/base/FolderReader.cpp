// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/FolderReader.h"

#include <cstdlib>
#include <unistd.h>

// Left uninitialised: the kernel writes what is read, and a large folder touches each page
// once.
FolderReader::FolderReader(int folder)
    : fd(folder), batch(static_cast<char *>(std::malloc(BatchBytes)))
{
}

FolderReader::~FolderReader()
{
    std::free(batch);
}

bool FolderReader::refill()
{
    if (!batch)
        return false;
    filled = ::getdents64(fd, batch, BatchBytes);
    at = 0;
    return filled > 0;
}
