// SPDX-License-Identifier: GPL-2.0-or-later
#include "ScreenSaverInhibitor.h"

#include "BusConnection.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>

#include <atomic>
#include <limits>
#include <optional>

namespace {

// Keeps at most one recorded inhibition, identified by the cookie the service returned. The public
// methods post tasks that m_worker runs in order on the shared State, while isUsable() and
// isHeld() read its atomic flags without waiting. The constructor posts the only connect, so once
// the connection is lost or closed the object does not recover. m_timer runs on the caller's side
// and posts a release when the requested time is over.
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int CallTimeoutMs = 2000;

} // namespace

// The connection and the hold; used on the worker's thread only, but for the flags.
struct ScreenSaverInhibitor::State
{
    QString name = BusConnection::uniqueName(QStringLiteral("telvessa-screensaver-"));
    std::optional<QDBusConnection> bus;
    std::optional<uint> cookie;
    // Starts as false, so isUsable() answers true until the posted connect has had its turn.
    std::atomic<bool> failed{false};
    std::atomic<bool> held{false};

    void connectBus()
    {
        bus = BusConnection::open(BusConnection::Bus::Session, name, CallTimeoutMs);
        failed = !bus;
    }

    bool isConnected()
    {
        // Callers use bus only after this has returned true, which also guarantees that the
        // optional is filled.
        const bool connected = bus && bus->isConnected();
        if (!connected)
            failed = true;
        return connected;
    }

    void inhibit(const QString &application, const QString &reason)
    {
        if (!isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
        call << application << reason;
        const QDBusMessage reply = bus->call(call, QDBus::Block, CallTimeoutMs);
        const QVariantList args = reply.arguments();
        // Only a single uint counts as a grant. Anything else returns before cookie is touched, so
        // an earlier hold stays recorded.
        if (reply.type() != QDBusMessage::ReplyMessage || args.size() != 1 ||
            args.first().metaType().id() != QMetaType::UInt) {
            qDebug() << "ScreenSaverInhibitor: Inhibit failed:" << reply.errorMessage();
            return;
        }
        const std::optional<uint> old = cookie;
        cookie = args.first().toUInt();
        held = true;
        // With 7 held and 8 granted, cookie becomes 8 and then 7 is given back, leaving no gap in
        // which the screen saver could start.
        if (old)
            unInhibit(*old);
    }

    void release()
    {
        if (!cookie)
            return;
        const uint old = *cookie;
        // Forgotten before the call, so the hold counts as gone even if the connection is lost or
        // UnInhibit fails.
        cookie.reset();
        held = false;
        unInhibit(old);
    }

    void unInhibit(uint old)
    {
        if (!isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
        call << old;
        const QDBusMessage reply = bus->call(call, QDBus::Block, CallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qDebug() << "ScreenSaverInhibitor: UnInhibit failed:" << reply.errorMessage();
    }

    void disconnectBus()
    {
        if (bus)
            QDBusConnection::disconnectFromBus(name);
        bus.reset();
        // Makes a later inhibit() return early and isUsable() answer false.
        failed = true;
    }
};

ScreenSaverInhibitor::ScreenSaverInhibitor() : m_state(std::make_shared<State>())
{
    m_worker.post([state = m_state] { state->connectBus(); });
    // After close() this finds neither cookie nor connection and changes nothing.
    m_worker.setExitTask([state = m_state] {
        state->release();
        state->disconnectBus();
    });
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { release(); });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    close();
}

void ScreenSaverInhibitor::close()
{
    // Stopped first, so that no timed release is posted after the connection is closed.
    m_timer.stop();
    m_worker.post([state = m_state] {
        state->release();
        state->disconnectBus();
    });
}

bool ScreenSaverInhibitor::isUsable() const
{
    return !m_state->failed;
}

void ScreenSaverInhibitor::inhibit(const QString &application, const QString &reason, int seconds)
{
    m_worker.post([state = m_state, application, reason] { state->inhibit(application, reason); });
    m_timer.stop();
    // The time counts from this call, not from the grant. If the new request is refused, the older
    // hold that was kept ends by this timer too. Without an application object no timer runs, and
    // the hold lasts until release() or close().
    if (QCoreApplication::instance()) {
        // Multiplied in 64 bits: 3,000,000 seconds are 3,000,000,000 ms, more than an int holds,
        // so the timer gets the int maximum, just under 25 days.
        const qint64 ms = qint64(seconds) * 1000;
        m_timer.start(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
    }
}

void ScreenSaverInhibitor::release()
{
    m_timer.stop();
    m_worker.post([state = m_state] { state->release(); });
}

bool ScreenSaverInhibitor::finish(int timeoutMs)
{
    return m_worker.finish(timeoutMs);
}

bool ScreenSaverInhibitor::isIdle() const
{
    return m_worker.isIdle();
}

bool ScreenSaverInhibitor::isHeld() const
{
    return m_state->held;
}
