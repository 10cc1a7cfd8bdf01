// SPDX-License-Identifier: GPL-2.0-or-later
#include "SettingsFileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens path for locking, creating it when missing; -1 when it cannot be or is no regular
// file. Non-blocking, so that a pipe in its place does not wait for a writer.
int openForLock(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return fd;
    ::close(fd);
    return -1;
}

bool namesFile(const QByteArray &path, int fd)
{
    struct stat held;
    struct stat named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

namespace Settings {

FileLock::FileLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Each round that loses the file to a replace follows a completed write; a few are plenty.
    for (int round = 0; round < 100; ++round) {
        const int fd = openForLock(name);
        if (fd < 0)
            return;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked < 0 && errno == EINTR);
        if (locked == 0 && namesFile(name, fd)) {
            m_fd = fd;
            return;
        }
        ::close(fd);
        if (locked < 0)
            return;
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Settings
