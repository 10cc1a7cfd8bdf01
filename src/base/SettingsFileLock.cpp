// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsFileLock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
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

void pause(qint64 ms)
{
    const struct timespec span = {0, long(ms) * 1000000L};
    ::nanosleep(&span, nullptr);
}

} // namespace

namespace Settings {

FileLock::FileLock(const QString &path, int waitMs)
{
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    int fd = -1;
    for (qint64 interval = 1;; interval = std::min<qint64>(interval * 2, 8)) {
        if (fd < 0 && (fd = openForLock(name)) < 0) {
            m_state = State::Unavailable;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (namesFile(name, fd)) {
                m_fd = fd;
                m_state = State::Held;
                return;
            }
            // Replaced while we waited: the lock that counts is the one on the file there now.
            ::close(fd);
            fd = -1;
            if (deadline.hasExpired())
                break;
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            m_state = State::Unavailable;
            return;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pause(std::min(interval, left));
    }
    if (fd >= 0)
        ::close(fd);
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Settings
