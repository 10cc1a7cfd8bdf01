// SPDX-License-Identifier: GPL-2.0-or-later
#include "WindowManager.h"

#include "XDoTool.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

// Keeps one openbox process on a display and answers questions about its windows by running wmctrl
// or xdotool afresh for each and reading the text. The queries go through runTool(), which points
// the tool at the display and turns a failure into empty output, so a failed query looks like one
// that found nothing. The wmctrl lists need a running window manager, so start() comes first.
WindowManager::WindowManager(const QString &display) : m_display(display) {}

WindowManager::~WindowManager()
{
    m_openbox.kill();
    m_openbox.waitForFinished(5000);
}

bool WindowManager::start(int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_openbox.setProcessEnvironment(env);
    m_openbox.start(QStringLiteral(OPENBOX_BINARY), {});
    if (!m_openbox.waitForStarted(timeoutMs))
        return false;
    // A started process does not manage the display yet; wmctrl -m fails, and so gives nothing,
    // until it does. This deadline is counted anew after the start, so both waits together can
    // take about twice timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (runTool(m_display, QStringLiteral(WMCTRL_BINARY), {QStringLiteral("-m")}).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

QStringList WindowManager::windowsOf(qint64 pid) const
{
    const QByteArray list = runTool(m_display, QStringLiteral(WMCTRL_BINARY),
                                    {QStringLiteral("-l"), QStringLiteral("-p")});
    QStringList ids;
    for (const QString &line : QString::fromLatin1(list).split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // A line "0x01200003  0 4711 host title" has the pid in field 2 and gives "18874371". The
        // empty piece after the last newline has too few fields and drops out here.
        if (fields.size() > 2 && fields.at(2) == QString::number(pid))
            ids << QString::number(fields.at(0).toULongLong(nullptr, 16));
    }
    return ids;
}

QString WindowManager::waitForNewWindow(qint64 pid, const QStringList &known, int timeoutMs) const
{
    return XDoTool::waitForNew([this, pid] { return windowsOf(pid); }, known, timeoutMs);
}

QStringList WindowManager::windows() const
{
    const QByteArray list =
        runTool(m_display, QStringLiteral(WMCTRL_BINARY), {QStringLiteral("-l")});
    return QString::fromLatin1(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString WindowManager::windowName(const QString &window) const
{
    return QString::fromUtf8(runTool(m_display, QStringLiteral(XDOTOOL_BINARY),
                                     {QStringLiteral("getwindowname"), window}))
        .trimmed();
}

QByteArray runTool(const QString &display, const QString &tool, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(tool, args);
    if (!process.waitForFinished(10000))
        process.kill();
    // Collects a tool killed above; for one that has already ended it returns at once.
    process.waitForFinished(5000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}
