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

namespace {

// Sends commands down the run's descriptor without letting one overtake another. send() writes
// directly while nothing waits and otherwise appends to a single queue, which flush() empties from
// the front. Whenever something is left over, watchWhileWaiting() arms a write notifier whose
// activation calls flush() again. The queue belongs to the process and not to a RunState, so
// close() empties it before another run's commands can follow the old ones.
struct Queue
{
    std::deque<QByteArray> commands; // the front one may be partly written already
    QSocketNotifier *notifier = nullptr;
    int watched = -1;
    RunState *watchedFor = nullptr; // whose channel the notifier flushes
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
    q.watchedFor = nullptr;
}

void watchWhileWaiting(RunState &run)
{
    Queue &q = queue();
    if (q.commands.empty()) {
        // Disabled and not deleted, since flush() can get here from inside the notifier's own
        // signal. Left enabled, it would fire continually on a pipe with room.
        if (q.notifier)
            q.notifier->setEnabled(false);
        return;
    }
    // A later run can get the same descriptor number, so the run itself is compared too: the
    // connected lambda holds a reference to it.
    if (!q.notifier || q.watched != run.mfd || q.watchedFor != &run) {
        stopWatching();
        q.notifier = new QSocketNotifier(run.mfd, QSocketNotifier::Write);
        q.watched = run.mfd;
        q.watchedFor = &run;
        QObject::connect(q.notifier, &QSocketNotifier::activated,
                         [&run] { SlaveChannel::flush(run); });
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
ssize_t writeSome(int fd, const char *data, size_t size)
{
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0 && wouldBlock(errno))
        return 0;
    return written;
}

} // namespace

namespace SlaveChannel {

ssize_t send(RunState &run, const char *command)
{
    const size_t size = std::strlen(command);
    if (run.mfd < 0)
        return -1;
    Queue &q = queue();
    // What waits goes first; only if that empties the queue may this command be written directly.
    flush(run);
    if (q.commands.empty()) {
        const ssize_t written = writeSome(run.mfd, command, size);
        if (written < 0)
            return written;
        if (size_t(written) == size)
            return ssize_t(size);
        // Only the unwritten tail is kept: of 10 bytes with 4 taken, 6 wait.
        q.commands.emplace_back(command + written, qsizetype(size - size_t(written)));
    } else if (int(q.commands.size()) >= QueueLimit) {
        qDebug("The player does not read: command dropped");
        return 0;
    } else {
        q.commands.emplace_back(command, qsizetype(size));
    }
    watchWhileWaiting(run);
    return ssize_t(size);
}

void flush(RunState &run)
{
    Queue &q = queue();
    while (!q.commands.empty() && run.mfd >= 0) {
        QByteArray &front = q.commands.front();
        const ssize_t written = writeSome(run.mfd, front.constData(), size_t(front.size()));
        if (written < 0) {
            // The player has gone: what waits can never reach it.
            q.commands.clear();
            break;
        }
        // A full pipe counts as 0 bytes written, which leaves the front command whole for the next
        // try.
        if (written < front.size()) {
            front.remove(0, qsizetype(written));
            break;
        }
        q.commands.pop_front();
    }
    watchWhileWaiting(run);
}

int pending()
{
    return int(queue().commands.size());
}

void close(RunState &run)
{
    queue().commands.clear();
    // The notifier must go before the descriptor is closed, or it would watch a number that no
    // longer belongs to this channel.
    stopWatching();
    if (run.mfd < 0)
        return;
    ::close(run.mfd);
    run.mfd = -1;
}

} // namespace SlaveChannel
