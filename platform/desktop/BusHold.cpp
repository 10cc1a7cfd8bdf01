// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/BusHoldState.h"

#include <utility>

// Keeps one private bus connection and has a worker give back what is held over it. State owns the
// connection under a single unique name; BusHold shares that State with its worker's tasks, so
// they can still use it once the BusHold is gone.
BusHold::State::State(const QString &namePrefix) : name(BusConnection::uniqueName(namePrefix)) {}

BusHold::State::~State() = default;

bool BusHold::State::openBus(BusConnection::Bus which, int timeoutMs)
{
    bus = BusConnection::open(which, name, timeoutMs);
    return bus.has_value();
}

bool BusHold::State::isConnected() const
{
    return bus && bus->isConnected();
}

void BusHold::State::closeBus()
{
    // QtDBus keeps its own reference under the name, so resetting bus alone would leave the
    // connection open.
    if (bus)
        QDBusConnection::disconnectFromBus(name);
    bus.reset();
}

QDBusMessage BusHold::State::call(const QString &service, const QString &path,
                                  const QString &interface, const QString &method,
                                  const QVariantList &arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Needs a successful openBus() with no closeBus() since, because bus is dereferenced here.
    return bus->call(message, QDBus::Block, timeoutMs);
}

std::optional<uint> BusHold::State::grantedCookie(const QDBusMessage &reply)
{
    const QVariantList args = reply.arguments();
    // The size test comes before first(), which needs a non-empty list. A lone uint 7 yields 7; an
    // int 7 yields nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || args.size() != 1 ||
        args.first().metaType().id() != QMetaType::UInt)
        return std::nullopt;
    return args.first().toUInt();
}

BusHold::BusHold(std::shared_ptr<State> state) : m_state(std::move(state))
{
    m_worker.setExitTask([state = m_state] { state->giveBack(); });
}

BusHold::~BusHold()
{
    postGiveBack();
}

void BusHold::postGiveBack()
{
    // Captures the shared pointer, not this, because the destructor posts this task too.
    m_worker.post([state = m_state] { state->giveBack(); });
}

bool BusHold::finish(int timeoutMs)
{
    return m_worker.finish(timeoutMs);
}

bool BusHold::isIdle() const
{
    return m_worker.isIdle();
}

bool BusHold::isHeld() const
{
    return m_state->held;
}
