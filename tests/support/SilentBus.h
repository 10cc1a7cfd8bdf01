// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SILENTBUS_H
#define SILENTBUS_H

// A bus address whose server accepts every connection and never says a word: the socket of a
// bus that hangs. Connections are accepted while the event loop runs (the kernel completes them
// into the backlog before that) and kept open until the object goes.

#include <QSocketNotifier>
#include <QString>
#include <QVector>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SilentBus final
{
public:
    // Listens at path, which must not exist yet.
    explicit SilentBus(const QString &path) : m_path(path)
    {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        if (size_t(name.size()) >= sizeof(sa.sun_path))
            return;
        std::memcpy(sa.sun_path, name.constData(), size_t(name.size()));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&sa), sizeof sa) ||
            ::listen(m_listener, 64)) {
            close();
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_accepted.append(fd);
        });
    }

    ~SilentBus()
    {
        close();
        ::unlink(m_path.toLocal8Bit().constData());
    }

    Q_DISABLE_COPY_MOVE(SilentBus)

    bool isListening() const { return m_listener >= 0; }
    QString address() const { return QStringLiteral("unix:path=") + m_path; }
    int acceptedCount() const { return int(m_accepted.size()); }

private:
    void close()
    {
        m_notifier.reset();
        for (int fd : std::as_const(m_accepted))
            ::close(fd);
        m_accepted.clear();
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
    }

    QString m_path;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QVector<int> m_accepted;
};

#endif // SILENTBUS_H
