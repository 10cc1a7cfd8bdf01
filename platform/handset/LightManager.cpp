// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/LightManager.h"

#include "desktop/BusConnection.h"
#include "desktop/ScreenSaverInhibitor.h"

#include <QDeadlineTimer>
#include <QSet>

namespace {

struct LightService
{
    // Never deleted at exit: the bus connection must not be closed after the application
    // object is gone, and the session service drops a hold when the process ends anyway.
    // Deleting one returns at once; what it was asked runs on its own thread.
    ScreenSaverInhibitor *inhibitor = nullptr;
    // The one closed last, until its requests are done.
    ScreenSaverInhibitor *closed = nullptr;
    QSet<int> handles;
    int lastHandle = 0;
};

LightService &service()
{
    static LightService s;
    return s;
}

} // namespace

int LM_app_connect()
{
    LightService &s = service();
    // A connection whose bus has gone is of no use to anyone holding a handle on it either.
    if (s.inhibitor && !s.inhibitor->isUsable()) {
        delete s.inhibitor;
        s.inhibitor = nullptr;
    }
    if (!s.inhibitor) {
        if (!BusConnection::mayAnswer(BusConnection::address(BusConnection::Bus::Session)))
            return -1;
        s.inhibitor = new ScreenSaverInhibitor;
    }
    const int handle = ++s.lastHandle;
    s.handles.insert(handle);
    return handle;
}

int LM_overrideDisplayTimer(int seconds)
{
    ScreenSaverInhibitor *inhibitor = service().inhibitor;
    if (!inhibitor || seconds < 0)
        return -1;
    if (!inhibitor->isUsable())
        return -2;
    if (seconds == 0)
        inhibitor->release();
    else
        inhibitor->inhibit(QStringLiteral("Telvessa"), QStringLiteral("Playing a video"), seconds);
    return 0;
}

int LM_waitForRequests(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (ScreenSaverInhibitor *inhibitor : {service().closed, service().inhibitor}) {
        if (inhibitor && !inhibitor->finish(int(deadline.remainingTime())))
            return -1;
    }
    return 0;
}

int LM_app_disconnect(int handle)
{
    LightService &s = service();
    if (!s.handles.remove(handle))
        return -1;
    if (s.handles.isEmpty() && s.inhibitor) {
        s.inhibitor->close();
        delete s.closed;
        s.closed = s.inhibitor;
        s.inhibitor = nullptr;
    }
    return 0;
}
