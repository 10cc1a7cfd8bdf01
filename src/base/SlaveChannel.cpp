// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SlaveChannel.h"

#include "base/RunState.h"

#include <QByteArray>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <deque>
#include <unistd.h>

int mfd = -1;

namespace {

struct Queue
{
    std::deque<QByteArray> commands; // the front one may be partly written already
    QSocketNotifier *notifier = nullptr;
    int watched = -1;
};

Queue &queue()
{
    static Queue q;
    return q;
}

void stopWatching()
{
    Queue &q = queue();
    delete q.notifier;
    q.notifier = nullptr;
    q.watched = -1;
}

void watchWhileWaiting()
{
    Queue &q = queue();
    if (q.commands.empty()) {
        if (q.notifier)
            q.notifier->setEnabled(false);
        return;
    }
    if (!q.notifier || q.watched != mfd) {
        stopWatching();
        q.notifier = new QSocketNotifier(mfd, QSocketNotifier::Write);
        q.watched = mfd;
        QObject::connect(q.notifier, &QSocketNotifier::activated, [] { SlaveChannel::flush(); });
    }
    q.notifier->setEnabled(true);
}

// The pipe is full for now. The two codes are one on Linux, not everywhere.
bool wouldBlock(int error)
{
#if EWOULDBLOCK != EAGAIN
    if (error == EWOULDBLOCK)
        return true;
#endif
    return error == EAGAIN;
}

// Writes bytes from the front; returns how many left, or -1 when the channel failed.
ssize_t writeSome(const char *data, size_t size)
{
    ssize_t written;
    do {
        written = ::write(mfd, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && wouldBlock(errno))
        return 0;
    return written;
}

} // namespace

namespace SlaveChannel {

ssize_t send(const char *command)
{
    const size_t size = std::strlen(command);
    if (mfd < 0)
        return -1;
    Queue &q = queue();
    flush();
    if (q.commands.empty()) {
        const ssize_t written = writeSome(command, size);
        if (written < 0)
            return written;
        if (size_t(written) == size)
            return ssize_t(size);
        q.commands.emplace_back(command + written, qsizetype(size - size_t(written)));
    } else if (int(q.commands.size()) >= QueueLimit) {
        qDebug("The player does not read: command dropped");
        return 0;
    } else {
        q.commands.emplace_back(command, qsizetype(size));
    }
    watchWhileWaiting();
    return ssize_t(size);
}

void flush()
{
    Queue &q = queue();
    while (!q.commands.empty() && mfd >= 0) {
        QByteArray &front = q.commands.front();
        const ssize_t written = writeSome(front.constData(), size_t(front.size()));
        if (written < 0) {
            // The player has gone: what waits can never reach it.
            q.commands.clear();
            break;
        }
        if (written < front.size()) {
            front.remove(0, qsizetype(written));
            break;
        }
        q.commands.pop_front();
    }
    watchWhileWaiting();
}

int pending()
{
    return int(queue().commands.size());
}

void close()
{
    queue().commands.clear();
    stopWatching();
    if (mfd < 0)
        return;
    ::close(mfd);
    mfd = -1;
}

} // namespace SlaveChannel
