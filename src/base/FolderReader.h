// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef FOLDERREADER_H
#define FOLDERREADER_H

#include <cstddef>
#include <dirent.h>
#include <sys/types.h>

// The entries of an open folder, read with getdents64 into one large buffer: a folder of a
// million entries takes a dozen system calls instead of the thousand that readdir's small
// buffer needs. The entries come in the order the file system keeps them, "." and ".." among
// them.
class FolderReader final
{
public:
    // folder: an open folder, which stays the caller's.
    explicit FolderReader(int folder);
    ~FolderReader();
    FolderReader(const FolderReader &) = delete;
    FolderReader &operator=(const FolderReader &) = delete;

    // The next entry, valid until the next call; nullptr at the end, on a read error, or when
    // there was no memory for the buffer.
    const dirent64 *next()
    {
        if (at >= filled && !refill())
            return nullptr;
        const auto *entry = reinterpret_cast<const dirent64 *>(batch + at);
        at += entry->d_reclen;
        return entry;
    }

    static constexpr std::size_t BatchBytes = std::size_t(256) << 10;

private:
    bool refill();

    int fd;
    char *batch;
    ssize_t filled = 0;
    ssize_t at = 0;
};

#endif // FOLDERREADER_H
