// SPDX-License-Identifier: GPL-2.0-or-later
#include "XServer.h"

#include <QDeadlineTimer>

XServer::XServer(QSize screen) : m_screen(screen) {}

XServer::~XServer()
{
    stop();
}

bool XServer::start(int timeoutMs)
{
    // -displayfd 1: the server writes the display number it took to its standard output once
    // it accepts connections. -noreset: by default the server resets when its last client
    // leaves, and a program that connects during the reset fails ("could not connect to
    // display"); between two xdotool calls there is often no client at all. -br: a black root
    // window, so that a picture of the screen is black wherever no window is.
    m_process.start(QStringLiteral(XVFB_BINARY),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-br"),
                     QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height())});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return false;
    }
    QByteArray reported;
    const QDeadlineTimer deadline(timeoutMs);
    while (!reported.contains('\n')) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = QStringLiteral("Xvfb reported no display: ") +
                      QString::fromLocal8Bit(m_process.readAllStandardError());
            stop();
            return false;
        }
        m_process.waitForReadyRead(100);
        reported += m_process.readAllStandardOutput();
    }
    bool ok = false;
    const int number = reported.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb reported ") + QString::fromLatin1(reported);
        stop();
        return false;
    }
    m_display = QLatin1Char(':') + QString::number(number);
    return true;
}

void XServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_display.clear();
}
