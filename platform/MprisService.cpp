// SPDX-License-Identifier: GPL-2.0-or-later
#include "MprisService.h"

#include "BusConnection.h"
#include "MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>

namespace {

const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int TimeoutMs = 2000;

// The bus daemon's RequestName flag and answers, as org.freedesktop.DBus defines them.
constexpr uint DoNotQueue = 4;
constexpr uint PrimaryOwner = 1;
constexpr uint AlreadyOwner = 4;

} // namespace

MprisService::MprisService(QObject *parent)
    : QObject(parent),
      m_connectionName(BusConnection::uniqueName(QStringLiteral("telvessa-mpris-")))
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    stop();
}

QString MprisService::statusName(Status status)
{
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
        {QStringLiteral("xesam:title"), m_title},
        {QStringLiteral("xesam:url"), m_url},
    };
}

QString MprisService::trackId() const
{
    return QStringLiteral("/org/telvessa/track/%1").arg(m_track);
}

bool MprisService::start(const QString &title, const QString &url, bool canGoNext,
                         bool canGoPrevious)
{
    const bool active = isActive();
    const bool newTrack = !active || title != m_title || url != m_url;
    QVariantMap changed;
    if (active && canGoNext != m_canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), canGoNext);
    if (active && canGoPrevious != m_canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), canGoPrevious);
    if (newTrack)
        ++m_track;
    m_title = title;
    m_url = url;
    m_canGoNext = canGoNext;
    m_canGoPrevious = canGoPrevious;
    if (active) {
        if (newTrack)
            changed.insert(QStringLiteral("Metadata"), metadata());
        notifyChanged(changed);
        setPlaybackStatus(Status::Playing);
        return true;
    }

    m_status = Status::Playing;
    m_bus = BusConnection::open(BusConnection::Bus::Session, m_connectionName, TimeoutMs);
    if (!m_bus)
        return false;
    if (!m_bus->registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors) || !claimName()) {
        stop();
        return false;
    }
    return true;
}

// The well-known name, or the instance name the interface allows beside it when another run
// holds that one.
bool MprisService::claimName()
{
    const QStringList names = {Name, Name + QStringLiteral(".instance") +
                                         QString::number(QCoreApplication::applicationPid())};
    for (const QString &name : names) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        call << name << DoNotQueue;
        const QDBusMessage reply = m_bus->call(call, QDBus::Block, TimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qDebug() << "MprisService: RequestName failed:" << reply.errorMessage();
            return false;
        }
        const uint answer = reply.arguments().value(0).toUInt();
        if (answer == PrimaryOwner || answer == AlreadyOwner) {
            m_serviceName = name;
            return true;
        }
    }
    return false;
}

void MprisService::setPlaybackStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    notifyChanged({{QStringLiteral("PlaybackStatus"), statusName(status)}});
}

void MprisService::stop()
{
    if (!m_bus)
        return;
    m_bus->unregisterObject(ObjectPath);
    // The bus gives up the connection's names with it.
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_bus.reset();
    m_serviceName.clear();
    m_status = Status::Stopped;
}

void MprisService::notifyChanged(const QVariantMap &changed)
{
    if (!m_bus || changed.isEmpty())
        return;
    QDBusMessage message =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << PlayerInterface << changed << QStringList();
    m_bus->send(message);
}
