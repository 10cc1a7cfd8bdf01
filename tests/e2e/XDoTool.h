// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef XDOTOOL_H
#define XDOTOOL_H

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Drives a program's windows on one X display through xdotool. Keys go in through the XTEST
// extension, as a keyboard would type them, to the window that holds the keyboard focus; Qt
// takes them like real keys (unlike events sent to a window, which it may ignore). Windows are
// named by their X window ids, as xdotool prints them.
class XDoTool final
{
public:
    explicit XDoTool(const QString &display);

    // The mapped windows of the process pid (by _NET_WM_PID), in xdotool's order.
    QStringList visibleWindows(qint64 pid) const;
    // Waits until pid shows a window that is not among known; returns it, or "" on timeout.
    QString waitForNewWindow(qint64 pid, const QStringList &known = {},
                             int timeoutMs = 30000) const;
    // Asks windows() every 100 ms until it names one that is not among known; returns it, or
    // "" on timeout.
    static QString waitForNew(const std::function<QStringList()> &windows, const QStringList &known,
                              int timeoutMs);
    // Waits until the window is no longer shown.
    bool waitForWindowGone(qint64 pid, const QString &window, int timeoutMs = 30000) const;

    // Gives the window the keyboard focus and waits until it has it.
    bool focus(const QString &window) const;
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW), as a click on it
    // would, and waits until it is the active one.
    bool activate(const QString &window) const;
    // The window's title (_NET_WM_NAME or WM_NAME), "" when it has none or cannot be read.
    QString windowName(const QString &window) const;
    // The window's size as the X server has it; empty when it cannot be read.
    QSize windowSize(const QString &window) const;
    // Asks the window manager to minimise the window, as its title bar's button does.
    bool minimise(const QString &window) const;
    // Types the keys (xdotool key names such as "Return", "Down", "F1") one after the other.
    bool key(const QStringList &keys) const;

private:
    bool run(const QStringList &args, QByteArray *output = nullptr, int timeoutMs = 20000) const;

    QString m_display;
};

#endif // XDOTOOL_H
