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
// The lock is waited for at most a given time, trying again every few milliseconds, since the
// writes are made on the GUI thread and another program may hold the lock for as long as it
// likes. A write goes ahead only when isHeld().
class FileLock
{
public:
    enum class State {
        Held,
        Busy,        // another holds it still when the wait is up
        Unavailable, // the file cannot be opened or created, or is no regular file
    };

    // Waits at most waitMs for the lock; 0 tries once.
    FileLock(const QString &path, int waitMs);
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::Held; }

private:
    int m_fd = -1;
    State m_state = State::Busy;
};

} // namespace Settings

#endif // SETTINGSFILELOCK_H
