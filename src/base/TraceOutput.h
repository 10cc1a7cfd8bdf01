// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef TRACEOUTPUT_H
#define TRACEOUTPUT_H

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Lines for a descriptor that never hold up the thread that queues them: the key traces on
// standard output, the debug lines on standard error. Each output keeps a small bounded
// buffer that a thread of its own writes to the descriptor, so that a descriptor that blocks
// (a pipe nobody reads, a stopped terminal) blocks that thread only. When the buffer is full,
// a caller waits for room at most StallMs, and not at all once a write has been held up that
// long: what does not fit then is dropped and counted, and once the descriptor takes lines
// again one line says how many ("[12 lines dropped]").
//
// Lines keep their order and go out in writes of whole lines of at most PIPE_BUF bytes, so
// that on a pipe shared with the player they are never torn. The descriptor is taken by its
// number at each write: a dup2() onto it is followed. The thread blocks every signal. When no
// thread can be had, lines are written directly by the thread that queues them.
class TraceOutput final
{
    Q_DISABLE_COPY_MOVE(TraceOutput)

public:
    static constexpr qsizetype Capacity = 64 * 1024;
    static constexpr int StallMs = 100;
    static constexpr int ExitBoundMs = 500;

    // The outputs for descriptors 1 and 2, started on first use and never ended; at the
    // process's end what they hold is written out within ExitBoundMs (flushAll()).
    static TraceOutput &standardOutput();
    static TraceOutput &standardError();

    // Writes out what the started outputs hold, for at most boundMs in all. True when
    // everything went out.
    static bool flushAll(int boundMs = ExitBoundMs);

    // Routes Qt's messages (qDebug() and the others) to standardError() in Qt's own format.
    // On a fatal message onFatal (when given) runs after the message is queued, then the
    // outputs are written out within their bound, and Qt aborts.
    static void routeMessages(void (*onFatal)());

    // An output to descriptor fd that holds at most capacity bytes.
    TraceOutput(int fd, qsizetype capacity);
    // Drops what is still queued and waits for the thread, which first finishes the write it
    // is in: the descriptor must take it or fail.
    ~TraceOutput();

    // Queues text: one or more whole lines, or a piece of a stream passed on (counted as one
    // line when it holds no line end).
    void write(QByteArrayView text);
    // Queues the line that the printf-style format makes.
    void print(const char *format, ...) __attribute__((format(printf, 2, 3)));

    // Waits up to timeoutMs until the descriptor has taken everything queued so far, the line
    // about dropped lines included. True when it has.
    bool flush(int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;

    void run();
    bool stalled(Clock::time_point now) const;
    bool fits(qsizetype size) const;
    void noteDropped();

    const int m_fd;
    const qsizetype m_capacity;
    std::mutex m_lock;
    std::condition_variable m_wake; // the thread: lines queued, or the end
    std::condition_variable m_room; // callers: a write has finished
    QByteArray m_pending;           // queued, not yet taken by the thread
    qint64 m_dropped = 0;           // lines dropped since the last note
    bool m_writing = false;
    Clock::time_point m_writeStarted;
    bool m_closing = false;
    bool m_direct = false; // no thread: write() writes
    std::thread m_thread;
};

#endif // TRACEOUTPUT_H
