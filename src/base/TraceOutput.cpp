// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/TraceOutput.h"

#include <QMessageLogContext>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <system_error>
#include <unistd.h>

namespace {

// Queues text for a descriptor and lets a thread per output do the blocking writes. write()
// appends to m_pending under m_lock and wakes run(), which takes a chunk, gives up the lock while
// writing it, then signals m_room to callers waiting in write() or flush(). Lines that find no
// room only raise m_dropped, which noteDropped() later turns into a line of text. This array lets
// flushAll() reach the outputs already started without starting the others.
std::atomic<TraceOutput *> started[2] = {nullptr, nullptr};

// Never deleted: its thread may be held up in a write until the process ends.
TraceOutput *startOutput(int fd)
{
    // Both outputs come through here, but the exit handler must be registered once only.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit([] { TraceOutput::flushAll(); }); });
    auto *output = new TraceOutput(fd, TraceOutput::Capacity);
    started[fd - 1] = output;
    return output;
}

// Room for the line about dropped lines.
constexpr qsizetype NoteSize = 64;

// Counts line ends, with at least 1 for a piece that has none: "a\nb\n" gives 2, "abc" gives 1.
qint64 lineCount(QByteArrayView text)
{
    const qint64 lines = text.count('\n');
    return lines > 0 ? lines : 1;
}

// Writes all of data to fd; false when the descriptor fails.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too; retrying it could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void (*fatalHook)() = nullptr;

void routeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    TraceOutput::standardError().write(qFormatLogMessage(type, context, message).toLocal8Bit() +
                                       '\n');
    if (type != QtFatalMsg)
        return;
    if (fatalHook)
        fatalHook();
    TraceOutput::flushAll();
}

} // namespace

TraceOutput &TraceOutput::standardOutput()
{
    static TraceOutput *const output = startOutput(1);
    return *output;
}

TraceOutput &TraceOutput::standardError()
{
    static TraceOutput *const output = startOutput(2);
    return *output;
}

bool TraceOutput::flushAll(int boundMs)
{
    // One deadline covers both outputs: if the first takes 400 of 500 ms, the second gets the
    // remaining 100.
    const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    bool all = true;
    for (const auto &output : started) {
        if (TraceOutput *out = output.load()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // flush() stands before && so that it still runs after an earlier output has failed.
            all = out->flush(int(std::max<qint64>(0, left.count()))) && all;
        }
    }
    return all;
}

void TraceOutput::routeMessages(void (*onFatal)())
{
    // Set before the handler is installed, so that no fatal message can arrive and miss it.
    fatalHook = onFatal;
    qInstallMessageHandler(routeMessage);
}

TraceOutput::TraceOutput(int fd, qsizetype capacity) : m_fd(fd), m_capacity(capacity)
{
    // The thread starts with every signal blocked: process signals go to the GUI thread, and
    // a descriptor without a reader gives an error here instead of SIGPIPE.
    sigset_t all;
    // A new thread inherits its creator's mask, so the signals are blocked around the creation and
    // the caller's mask is put back afterwards, whether or not the thread started.
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        m_direct = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TraceOutput::~TraceOutput()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Changed under the lock, so that the thread cannot miss it between testing its condition
        // and going to sleep.
        m_closing = true;
        m_pending.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void TraceOutput::write(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_direct) {
        writeAll(m_fd, text.data(), text.size());
        return;
    }
    const auto waitedFrom = Clock::now();
    const auto hasRoom = [this, &text] {
        // While drops are unreported, the note's room is asked for as well: a 100-byte text then
        // needs 164 bytes free, and noteDropped() below cannot fail for lack of space.
        return fits(text.size() + (m_dropped > 0 ? NoteSize : 0));
    };
    // The time limit runs from waitedFrom, so repeated wake-ups do not extend it. Room is tested
    // once more after a timeout, as it may have come just then. A text larger than the capacity
    // never fits and ends up dropped.
    while (!hasRoom()) {
        if (stalled(Clock::now()) ||
            (m_room.wait_until(guard, waitedFrom + std::chrono::milliseconds(StallMs)) ==
                 std::cv_status::timeout &&
             !hasRoom())) {
            m_dropped += lineCount(text);
            return;
        }
    }
    // The note goes in ahead of the new text, at the place where the lines are missing.
    noteDropped();
    m_pending.append(text.data(), text.size());
    guard.unlock();
    m_wake.notify_one();
}

void TraceOutput::print(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the full length even when it had to cut: a 600-byte line is queued as its
    // first 511 bytes.
    if (length > 0)
        write(QByteArrayView(line, std::min<qsizetype>(length, qsizetype(sizeof line) - 1)));
}

bool TraceOutput::flush(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_dropped > 0 && !stalled(Clock::now())) {
        // The note about the last lines dropped goes out with the rest.
        const qsizetype before = m_pending.size();
        noteDropped();
        if (m_pending.size() != before)
            m_wake.notify_one();
    }
    // An empty buffer is not enough, because run() takes a chunk out of m_pending before writing
    // it.
    return m_room.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_pending.isEmpty() && !m_writing; });
}

void TraceOutput::run()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return !m_pending.isEmpty() || m_closing; });
        if (m_closing)
            return;
        // Whole lines up to PIPE_BUF bytes; a longer line goes in pieces.
        qsizetype size = m_pending.size();
        if (size > PIPE_BUF) {
            // The search runs backwards from the last byte that may go: with the line end at index
            // 3999 the chunk is 4000 bytes, and the rest waits for the next round.
            const qsizetype lineEnd = m_pending.lastIndexOf('\n', PIPE_BUF - 1);
            size = lineEnd >= 0 ? lineEnd + 1 : PIPE_BUF;
        }
        const QByteArray chunk = m_pending.left(size);
        m_pending.remove(0, size);
        // Set before the lock is released, so that flush() and stalled() know of the write while
        // it is under way.
        m_writing = true;
        m_writeStarted = Clock::now();
        guard.unlock();
        // The chunk has already left the buffer, so waiting callers can use its room before the
        // write ends.
        m_room.notify_all();
        const bool written = writeAll(m_fd, chunk.constData(), chunk.size());
        guard.lock();
        m_writing = false;
        // No note is queued after a failure: on a dead descriptor each failed note would call for
        // another, and the thread would never rest.
        if (!written)
            m_dropped += lineCount(chunk);
        else if (m_pending.isEmpty())
            noteDropped(); // the descriptor takes lines again: say what it missed
        m_room.notify_all();
    }
}

bool TraceOutput::stalled(Clock::time_point now) const
{
    return m_writing && now - m_writeStarted >= std::chrono::milliseconds(StallMs);
}

bool TraceOutput::fits(qsizetype size) const
{
    return m_pending.size() + size <= m_capacity;
}

// Needs m_lock held. Without room the count stays as it is, and a later call reports the larger
// total.
void TraceOutput::noteDropped()
{
    if (m_dropped == 0)
        return;
    char note[NoteSize];
    const int length = std::snprintf(note, sizeof note, "[%lld %s dropped]\n", m_dropped,
                                     m_dropped == 1 ? "line" : "lines");
    if (!fits(length))
        return;
    m_pending.append(note, length);
    m_dropped = 0;
}
