// SPDX-License-Identifier: GPL-2.0-or-later
#include "LightManager.h"

#include "ScreenSaverInhibitor.h"

#include <QSet>

namespace {

struct LightService
{
    // Never deleted at exit: the bus connection must not be closed after the application
    // object is gone, and the session service drops a hold when the process ends anyway.
    ScreenSaverInhibitor *inhibitor = nullptr;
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
    if (s.inhibitor && !s.inhibitor->isConnected()) {
        delete s.inhibitor;
        s.inhibitor = nullptr;
    }
    if (!s.inhibitor) {
        auto *inhibitor = new ScreenSaverInhibitor;
        if (!inhibitor->isConnected()) {
            delete inhibitor;
            return -1;
        }
        s.inhibitor = inhibitor;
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
    const bool ok = seconds == 0 ? inhibitor->release()
                                 : inhibitor->inhibit(QStringLiteral("Telvessa"),
                                                      QStringLiteral("Playing a video"), seconds);
    return ok ? 0 : -2;
}

int LM_app_disconnect(int handle)
{
    LightService &s = service();
    if (!s.handles.remove(handle))
        return -1;
    if (s.handles.isEmpty()) {
        delete s.inhibitor;
        s.inhibitor = nullptr;
    }
    return 0;
}
