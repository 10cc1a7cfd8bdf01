// SPDX-License-Identifier: GPL-2.0-or-later
#include "ScreenSaverInhibitor.h"

#include "BusConnection.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDebug>

#include <limits>

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");
// Short, so that a hung service stalls the GUI thread only briefly.
constexpr int CallTimeoutMs = 2000;

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor()
    : m_name(BusConnection::uniqueName(QStringLiteral("telvessa-screensaver-"))),
      m_bus(BusConnection::open(BusConnection::Bus::Session, m_name, CallTimeoutMs))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { release(); });
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (!m_bus)
        return;
    if (m_bus->isConnected())
        release();
    QDBusConnection::disconnectFromBus(m_name);
}

bool ScreenSaverInhibitor::isConnected() const
{
    return m_bus && m_bus->isConnected();
}

bool ScreenSaverInhibitor::inhibit(const QString &application, const QString &reason, int seconds)
{
    if (!isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Inhibit"));
    call << application << reason;
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, CallTimeoutMs);
    const QVariantList args = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || args.size() != 1 ||
        args.first().metaType().id() != QMetaType::UInt) {
        qDebug() << "ScreenSaverInhibitor: Inhibit failed:" << reply.errorMessage();
        return false;
    }
    const std::optional<uint> old = m_cookie;
    m_cookie = args.first().toUInt();
    if (old)
        unInhibit(*old);

    m_timer.stop();
    if (QCoreApplication::instance()) {
        const qint64 ms = qint64(seconds) * 1000;
        m_timer.start(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
    }
    return true;
}

bool ScreenSaverInhibitor::release()
{
    m_timer.stop();
    if (!m_cookie)
        return true;
    const uint cookie = *m_cookie;
    m_cookie.reset();
    return unInhibit(cookie);
}

bool ScreenSaverInhibitor::unInhibit(uint cookie)
{
    if (!isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("UnInhibit"));
    call << cookie;
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qDebug() << "ScreenSaverInhibitor: UnInhibit failed:" << reply.errorMessage();
        return false;
    }
    return true;
}
