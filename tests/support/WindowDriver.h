// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef WINDOWDRIVER_H
#define WINDOWDRIVER_H

// Helpers for tests that drive the playback window in-process.

#include "base/TraceOutput.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

// Puts the recording busybox and pmtool first on this process's PATH, logging to logPath,
// so that the window's handset commands never reach the machine's own.
inline void useHandsetStandIns(const QString &logPath)
{
    qputenv("PATH", QByteArray(TELVESSA_SOURCE_DIR "/tests/standins:") + qgetenv("PATH"));
    qputenv("TELVESSA_STANDIN_LOG", QFile::encodeName(logPath));
}

// Sends a key release with a handset key code, as the handset delivers it.
inline void release(QWidget *window, int handsetKey)
{
    QKeyEvent event(QEvent::KeyRelease, handsetKey, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// Runs the application's event loop with action queued until the application is told to
// quit (true) or timeoutMs pass (false).
inline bool quitsWithin(const std::function<void()> &action, int timeoutMs = 10000)
{
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    timeout.start(timeoutMs);
    QTimer::singleShot(0, action);
    return QCoreApplication::exec() == 0;
}

// Standard output into a file while it lives, where the window writes its key traces. The
// traces queued before and during the capture are written out at its start and end.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        flushTraces();
        m_saved = ::dup(1);
        const int fd =
            ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture and returns what was written.
    QByteArray text()
    {
        restore();
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("stdout")); }
    static void flushTraces()
    {
        std::fflush(stdout);
        TraceOutput::standardOutput().flush(10000);
    }
    void restore()
    {
        if (m_saved < 0)
            return;
        flushTraces();
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryDir m_dir;
    int m_saved = -1;
};

#endif // WINDOWDRIVER_H
