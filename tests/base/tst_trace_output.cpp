// SPDX-License-Identifier: GPL-2.0-or-later
// The bounded output of key traces and debug lines on pipes of the test's own: lines keep
// their order, a pipe that nobody reads never holds up the caller, what it could not take is
// counted in one line once it takes lines again, and a pipe without a reader neither holds up
// nor ends the program.
#include "base/TraceOutput.h"

#include <QDeadlineTimer>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything that can be read from fd now (fd non-blocking).
QByteArray readAvailable(int fd)
{
    QByteArray all;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        all.append(buffer, got);
    return all;
}

// Reads fd until out has written everything it holds, or 30 s.
QByteArray drain(int fd, TraceOutput &out)
{
    QByteArray all;
    const QDeadlineTimer deadline(30000);
    bool flushed = false;
    while (!flushed && !deadline.hasExpired()) {
        all += readAvailable(fd);
        flushed = out.flush(10);
    }
    return all + readAvailable(fd);
}

} // namespace

class TestTraceOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesKeepTheirOrder();
    void undrainedPipeDropsAndCounts_data();
    void undrainedPipeDropsAndCounts();
    void pipeWithoutReader();

private:
    int m_pipe[2] = {-1, -1};
};

void TestTraceOutput::init()
{
    QCOMPARE(::pipe2(m_pipe, O_CLOEXEC), 0);
    QVERIFY(::fcntl(m_pipe[0], F_SETFL, O_NONBLOCK) == 0);
}

void TestTraceOutput::cleanup()
{
    for (int &fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TestTraceOutput::linesKeepTheirOrder()
{
    // Room in the pipe for all of it, and far less in the output: callers wait for room.
    QVERIFY(::fcntl(m_pipe[1], F_SETPIPE_SZ, 1024 * 1024) >= 1024 * 1024);
    TraceOutput out(m_pipe[1], 256);
    QByteArray expected;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray line = "KEY: " + QByteArray::number(i, 16) + '\n';
        out.write(line);
        expected += line;
    }
    QCOMPARE(drain(m_pipe[0], out), expected);
}

void TestTraceOutput::undrainedPipeDropsAndCounts_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::newRow("key traces") << QByteArray("KEY: 1012\n") << 5000;
    QTest::newRow("debug lines of two lines each") << QByteArray("two\nlines\n") << 5000;
}

void TestTraceOutput::undrainedPipeDropsAndCounts()
{
    QFETCH(QByteArray, line);
    QFETCH(int, count);

    // The pipe is full before the first line, and the output's descriptor blocks.
    QVERIFY(::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK) == 0);
    const QByteArray filler(4096, 'x');
    qsizetype filled = 0;
    while (::write(m_pipe[1], filler.constData(), size_t(filler.size())) > 0)
        filled += filler.size();
    QVERIFY(::fcntl(m_pipe[1], F_SETFL, 0) == 0);

    TraceOutput out(m_pipe[1], 1024);
    for (int i = 0; i < count; ++i)
        out.write(line); // returns although nothing can be written
    QVERIFY(!out.flush(0));

    // The reader comes: what was held goes out, then how many lines were dropped, then the
    // lines that come after.
    QByteArray read = drain(m_pipe[0], out);
    out.write("after\n");
    read += drain(m_pipe[0], out);
    QCOMPARE(read.left(filled), QByteArray(filled, 'x'));
    read.remove(0, filled);
    QVERIFY(read.endsWith("]\nafter\n"));
    const qsizetype note = read.lastIndexOf("\n[") + 1;
    QVERIFY(note > 0);
    const QByteArray kept = read.left(note);
    QCOMPARE(kept, line.repeated(kept.size() / line.size()));
    const QByteArray noteLine = read.mid(note, read.indexOf('\n', note) - note);
    QVERIFY2(noteLine.startsWith('[') && noteLine.endsWith(" lines dropped]"),
             noteLine.constData());
    const qsizetype dropped = noteLine.mid(1, noteLine.indexOf(' ') - 1).toLongLong();
    const qsizetype linesPerWrite = line.count('\n');
    QCOMPARE(kept.count('\n') + dropped, count * linesPerWrite);
    QVERIFY(dropped > 0);
}

void TestTraceOutput::pipeWithoutReader()
{
    ::close(m_pipe[0]);
    m_pipe[0] = -1;
    TraceOutput out(m_pipe[1], 1024);
    for (int i = 0; i < 1000; ++i)
        out.write("KEY: 1031\n");
    // Every write failed, none ended the test by SIGPIPE, and nothing is left waiting.
    QVERIFY(out.flush(30000));
}

QTEST_GUILESS_MAIN(TestTraceOutput)

#include "tst_trace_output.moc"
