// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef XSERVER_H
#define XSERVER_H

#include <QProcess>
#include <QSize>
#include <QString>

// A private X server (Xvfb) for one test. The server picks a free display number itself and
// reports it only once it takes connections, so tests that run at the same time never share a
// display and nobody has to guess when the server is ready. It listens on no TCP port and ends
// with this object.
class XServer final
{
public:
    // screen: the size of the server's one screen.
    explicit XServer(QSize screen = QSize(640, 480));
    ~XServer();

    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts the server and waits until it takes connections. False, with error() saying why,
    // when it did not within the time.
    bool start(int timeoutMs = 30000);
    void stop();

    // ":N" once started, empty before.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QSize m_screen;
    QProcess m_process;
    QString m_display;
    QString m_error;
};

#endif // XSERVER_H
