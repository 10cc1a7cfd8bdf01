// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs tool with DISPLAY set to display and waits for it; returns its standard output when it
// ended with status 0, else nothing.
QByteArray runOnDisplay(const QString &display, const QString &tool, const QStringList &args);

// A window manager (openbox) on a private X display for one test, and the windows it manages
// as wmctrl lists them. The managed window of a program is its top-level window: native child
// windows (a video area) carry the program's pid too but are not managed. Windows are named by
// decimal X window ids, as xdotool takes them.
class WindowManager final
{
public:
    WindowManager();
    ~WindowManager();

    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts openbox on display and waits until it manages it. False when it did not in time.
    bool start(const QString &display, int timeoutMs = 60000);

    // One line per managed window, as "wmctrl -l" prints it.
    QStringList windows() const;
    // The managed windows of process pid.
    QStringList windowsOf(qint64 pid) const;
    // Waits until pid has a managed window that is not among known; returns it, or "".
    QString waitForNewWindow(qint64 pid, const QStringList &known, int timeoutMs) const;
    // Sends WM_DELETE_WINDOW through the window manager, as its close button does.
    void close(const QString &window) const;

private:
    QString m_display;
    QProcess m_openbox;
};

#endif // WINDOWMANAGER_H
