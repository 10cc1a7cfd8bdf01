// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QProcess>
#include <QString>
#include <QStringList>

// A window manager (openbox) on a test's X display, and the windows it manages as wmctrl
// lists them: the windows a user sees and a task bar names, never a native child such as the
// video area. It ends with this object.
// Runs tool with args on display; its standard output, or empty when it failed.
QByteArray runTool(const QString &display, const QString &tool, const QStringList &args);

class WindowManager final
{
public:
    explicit WindowManager(const QString &display);
    ~WindowManager();

    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts openbox and waits until it manages the display.
    bool start(int timeoutMs = 60000);

    // The managed windows of process pid, as decimal ids (as xdotool takes them).
    QStringList windowsOf(qint64 pid) const;
    // Waits until pid has a managed window that is not among known; returns it, or "".
    QString waitForNewWindow(qint64 pid, const QStringList &known = {},
                             int timeoutMs = 60000) const;
    // Every managed window, one wmctrl line each.
    QStringList windows() const;
    // The window's title.
    QString windowName(const QString &window) const;

private:
    QString m_display;
    QProcess m_openbox;
};

#endif // WINDOWMANAGER_H
