// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SILENTBUS_H
#define SILENTBUS_H

// A bus address whose server hangs: it accepts every connection and then either never says a
// word, or first lets the client log in (the authentication exchange and the reply to Hello,
// as a bus daemon gives them) and never answers anything after that; or it serves its first
// client in full, answering every call, and hangs for every later one. Connections are served on
// a thread of its own, so they are accepted and logged in whatever the test's thread does, and
// kept open until the object goes.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

class SilentBus final
{
public:
    enum class Stall {
        AtOnce,              // not even the authentication is answered
        AfterAuthentication, // the authentication answered, Hello not
        AfterLogin,          // the authentication and Hello answered, then nothing
        AfterFirstClient,    // every call of the first client answered, later ones as above
    };

    // Listens at path, which must not exist yet.
    explicit SilentBus(const QString &path, Stall stall = Stall::AtOnce)
        : m_path(path), m_stall(stall)
    {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        if (size_t(name.size()) >= sizeof(sa.sun_path) || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        std::memcpy(sa.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) ||
            ::listen(fd, 64)) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_listener = fd;
        m_thread = std::thread([this] { serve(); });
    }

    ~SilentBus()
    {
        if (m_thread.joinable()) {
            const char byte = 0;
            const ssize_t written = ::write(m_stop[1], &byte, 1);
            Q_UNUSED(written);
            m_thread.join();
        }
        for (const Client &client : std::as_const(m_clients))
            ::close(client.fd);
        for (int fd : {m_listener, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
        ::unlink(m_path.toLocal8Bit().constData());
    }

    Q_DISABLE_COPY_MOVE(SilentBus)

    bool isListening() const { return m_listener >= 0; }
    QString address() const { return QStringLiteral("unix:path=") + m_path; }
    int acceptedCount() const { return m_accepted.load(); }
    // Clients that got as far as the reply to their Hello.
    int loggedInCount() const { return m_loggedIn.load(); }

private:
    struct Client
    {
        int fd = -1;
        QByteArray input;
        bool authenticated = false; // past BEGIN: binary messages follow
        bool done = false;          // Hello answered, or nothing to answer: input is ignored
        bool served = false;        // every call is answered
    };

    void serve()
    {
        for (;;) {
            QVector<pollfd> fds{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Client &client : std::as_const(m_clients))
                fds.append({client.fd, short(client.done ? 0 : POLLIN), 0});
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
                continue;
            if (fds.at(0).revents)
                return;
            if (fds.at(1).revents & POLLIN) {
                const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    const bool served = m_stall == Stall::AfterFirstClient && m_accepted == 0;
                    m_clients.append({fd, {}, false, m_stall == Stall::AtOnce, served});
                    ++m_accepted;
                }
            }
            for (qsizetype i = 2; i < fds.size(); ++i)
                if (fds.at(i).revents & (POLLIN | POLLHUP))
                    read(m_clients[i - 2]);
        }
    }

    void read(Client &client)
    {
        char buffer[4096];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            client.done = true; // closed by the client: keep the descriptor until the end
            return;
        }
        client.input.append(buffer, n);
        while (!client.done && !client.authenticated) {
            const qsizetype end = client.input.indexOf("\r\n");
            if (end < 0)
                return;
            QByteArray line = client.input.left(end);
            client.input.remove(0, end + 2);
            if (line.startsWith('\0'))
                line.remove(0, 1);
            if (line.startsWith("AUTH "))
                send(client, "OK 0123456789abcdef0123456789abcdef\r\n");
            else if (line.startsWith("NEGOTIATE_UNIX_FD"))
                send(client, "ERROR\r\n");
            else if (line == "BEGIN")
                client.authenticated = true;
            else
                send(client, "ERROR\r\n");
        }
        if (client.served)
            answerAll(client);
        else
            answerHello(client);
    }

    // Each whole message that arrived gets a method return to its serial.
    void answerAll(Client &client)
    {
        while (client.authenticated && client.input.size() >= 16) {
            const quint32 fields = u32(client.input, 12);
            const quint32 body = u32(client.input, 4);
            const qsizetype total = ((16 + qsizetype(fields) + 7) & ~qsizetype(7)) + body;
            if (client.input.size() < total)
                return;
            const quint32 serial = u32(client.input, 8);
            const bool call = client.input.at(1) == 1;
            client.input.remove(0, total);
            if (call)
                reply(client, serial);
        }
    }

    // The first message after BEGIN is Hello: a method return to its serial, with a unique
    // name as its body.
    void answerHello(Client &client)
    {
        if (client.done || client.input.size() < 16)
            return;
        client.done = true;
        if (m_stall == Stall::AfterAuthentication || m_stall == Stall::AfterFirstClient)
            return;
        reply(client, u32(client.input, 8));
        ++m_loggedIn;
    }

    static quint32 u32(const QByteArray &input, int at)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(input.constData() + at);
        return input.at(0) == 'l' ? b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24
                                  : quint32(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    }

    // A method return to serial, with a unique name as its body as Hello's has.
    void reply(const Client &client, quint32 serial)
    {
        const QByteArray name = ":1." + QByteArray::number(m_loggedIn.load() + 100);
        QByteArray body;
        appendU32(body, quint32(name.size()));
        body += name + '\0';
        QByteArray fields;
        fields += QByteArray("\x05\x01u\0", 4); // REPLY_SERIAL
        appendU32(fields, serial);
        fields += QByteArray("\x08\x01g\0\x01s\0", 7); // SIGNATURE "s"
        QByteArray message("l\x02\x00\x01", 4);
        appendU32(message, quint32(body.size()));
        appendU32(message, 1);
        appendU32(message, quint32(fields.size()));
        message += fields;
        while (message.size() % 8)
            message += '\0';
        send(client, message + body);
    }

    static void appendU32(QByteArray &out, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            out += char((value >> (8 * i)) & 0xff);
    }

    static void send(const Client &client, const QByteArray &bytes)
    {
        const ssize_t n = ::send(client.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        Q_UNUSED(n);
    }

    QString m_path;
    Stall m_stall;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    QVector<Client> m_clients; // the serving thread's only
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_loggedIn{0};
    std::thread m_thread;
};

#endif // SILENTBUS_H
