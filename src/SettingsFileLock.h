// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSFILELOCK_H
#define SETTINGSFILELOCK_H

#include <QString>

namespace Settings {

// An exclusive flock() on a settings file, held for the life of the object, so that the
// read-change-replace of one write is not interleaved with another program's. Every writer of
// the file takes it on the file itself. The file is replaced by a rename, so a lock won on a
// file that has been replaced meanwhile is let go and taken on the file the path names now.
// A missing file is created empty to be locked.
//
// Without the lock (the file cannot be opened or created, or is no regular file) the write
// goes ahead unlocked: it then fails or succeeds as it would have without it.
class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace Settings

#endif // SETTINGSFILELOCK_H
