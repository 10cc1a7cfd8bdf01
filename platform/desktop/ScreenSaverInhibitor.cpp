// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/ScreenSaverInhibitor.h"

#include "desktop/BusHoldState.h"

#include <QCoreApplication>
#include <QDebug>

#include <limits>

namespace {

// Keeps the screen saver inhibited through a cookie from the session service, with a timer to end
// the hold. The constructor posts the connecting first, so later requests find its outcome;
// inhibit() and release() then post their calls, and the timer's timeout takes the same path as
// release(). State reports a lost connection through the failed flag, which isUsable() reads
// without waiting for the queued work.
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int CallTimeoutMs = 2000;

} // namespace

// One connection for the object's life, opened at the start; failed tells the owner once it is
// of no more use.
struct ScreenSaverInhibitor::State final : BusHold::State
{
    // Atomic because posted work sets it while the owner's thread may be reading it.
    std::atomic<bool> failed{false};

    State() : BusHold::State(QStringLiteral("telvessa-screensaver-")) {}

    void connectBus() { failed = !openBus(BusConnection::Bus::Session, CallTimeoutMs); }

    // A connection that has gone makes the object of no more use.
    bool stillConnected()
    {
        const bool connected = isConnected();
        if (!connected)
            failed = true;
        return connected;
    }

    void inhibit(const QString &application, const QString &reason)
    {
        if (!stillConnected())
            return;
        const QDBusMessage reply = call(Service, Path, Interface, QStringLiteral("Inhibit"),
                                        {application, reason}, CallTimeoutMs);
        const std::optional<uint> granted = grantedCookie(reply);
        if (!granted) {
            qDebug() << "ScreenSaverInhibitor: Inhibit failed:" << reply.errorMessage();
            return;
        }
        // The new cookie is in place before the old one goes back, so the two holds overlap and
        // the screen saver gets no gap.
        const std::optional<uint> old = cookie;
        cookie = granted;
        held = true;
        if (old)
            unInhibit(*old);
    }

    void release()
    {
        if (!cookie)
            return;
        const uint old = *cookie;
        // Forgotten before the call, so a failed UnInhibit leaves no cookie to send twice.
        cookie.reset();
        held = false;
        unInhibit(old);
    }

    void unInhibit(uint old)
    {
        if (!stillConnected())
            return;
        const QDBusMessage reply =
            call(Service, Path, Interface, QStringLiteral("UnInhibit"), {old}, CallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qDebug() << "ScreenSaverInhibitor: UnInhibit failed:" << reply.errorMessage();
    }

    void giveBack() override
    {
        // Comes before closeBus(), since UnInhibit needs the connection open.
        release();
        closeBus();
        failed = true;
    }
};

ScreenSaverInhibitor::ScreenSaverInhibitor() : BusHold(std::make_shared<State>())
{
    post<State>([](State &state) { state.connectBus(); });
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { release(); });
}

void ScreenSaverInhibitor::close()
{
    m_timer.stop();
    postGiveBack();
}

bool ScreenSaverInhibitor::isUsable() const
{
    return !state<State>().failed;
}

void ScreenSaverInhibitor::inhibit(const QString &application, const QString &reason, int seconds)
{
    post<State>([application, reason](State &state) { state.inhibit(application, reason); });
    m_timer.stop();
    if (QCoreApplication::instance()) {
        // Widened before multiplying: 3,000,000 seconds make 3,000,000,000 ms, which is past int
        // and is cut to 2,147,483,647.
        const qint64 ms = qint64(seconds) * 1000;
        // The time counts from the request, not from the grant.
        m_timer.start(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
    }
}

void ScreenSaverInhibitor::release()
{
    m_timer.stop();
    post<State>([](State &state) { state.release(); });
}
