// SPDX-License-Identifier: GPL-2.0-or-later
#include "XDoTool.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

// Starts one short xdotool process per question or action and turns its output and exit status
// into Qt values. Everything goes through run(), which sets DISPLAY for the child alone, so
// objects for different displays can coexist in one test process. Waiting for windows to come or
// go is polling over visibleWindows(), while focus, activate and minimise leave the waiting to
// xdotool's --sync, bounded by the timeout of run().
XDoTool::XDoTool(const QString &display) : m_display(display) {}

QStringList XDoTool::visibleWindows(qint64 pid) const
{
    QByteArray output;
    // No --sync: xdotool would wait without end; the callers poll with their own timeouts.
    // xdotool ends with status 1 when nothing matches, which is an empty list here.
    run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(pid)},
        &output);
    return QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XDoTool::waitForNewWindow(qint64 pid, const QStringList &known, int timeoutMs) const
{
    return waitForNew([this, pid] { return visibleWindows(pid); }, known, timeoutMs);
}

QString XDoTool::waitForNew(const std::function<QStringList()> &windows, const QStringList &known,
                            int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The check comes before the deadline test, so windows() is asked at least once even with a
    // timeout of 0.
    do {
        for (const QString &window : windows()) {
            if (!known.contains(window))
                return window;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return QString();
}

bool XDoTool::waitForWindowGone(qint64 pid, const QString &window, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (!visibleWindows(pid).contains(window))
            return true;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

bool XDoTool::focus(const QString &window) const
{
    return run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

bool XDoTool::activate(const QString &window) const
{
    return run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

QString XDoTool::windowName(const QString &window) const
{
    QByteArray output;
    run({QStringLiteral("getwindowname"), window}, &output);
    return QString::fromUtf8(output).trimmed();
}

QSize XDoTool::windowSize(const QString &window) const
{
    QByteArray output;
    if (!run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &output))
        return QSize();
    // Starts as -1 by -1, so a side whose line is missing stays negative and the size counts as
    // empty.
    QSize size;
    for (const QByteArray &line : output.split('\n')) {
        // The offsets skip the prefix: "WIDTH=800" gives "800" from index 6, and HEIGHT= is one
        // longer.
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

bool XDoTool::key(const QStringList &keys) const
{
    // 100 ms apart, as a person types; the X server keeps their order either way.
    return run(
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
        keys);
}

bool XDoTool::run(const QStringList &args, QByteArray *output, int timeoutMs) const
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral(XDOTOOL_BINARY), args);
    // Also false when xdotool could not be started; output is then left untouched.
    if (!xdotool.waitForFinished(timeoutMs)) {
        xdotool.kill();
        xdotool.waitForFinished(5000);
        return false;
    }
    // Filled before the exit status is judged, so callers that ignore the result still get what
    // was printed.
    if (output)
        *output = xdotool.readAllStandardOutput();
    // The exit code means something only after a normal exit, so that is tested first.
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool XDoTool::minimise(const QString &window) const
{
    return run({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
}
