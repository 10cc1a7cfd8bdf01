// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef CLOSEBUTTON_H
#define CLOSEBUTTON_H

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// Presses the window manager's close button of widget's window: the platform hands the window
// the same spontaneous close request as when the window manager asks it to close
// (WM_DELETE_WINDOW on X11). False when the window has no platform window yet.
inline bool pressCloseButton(QWidget *widget)
{
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        return false;
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
    return true;
}

#endif // CLOSEBUTTON_H
