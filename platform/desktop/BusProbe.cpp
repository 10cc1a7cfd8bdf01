// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/BusProbe.h"

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BusProbe {

// Splits entry into key=value pairs and fills sa from the first "path" or "abstract" key. For
// "unix:path=/run/bus" the value is the 8 bytes "/run/bus", and length is the offset of sun_path
// plus 9. On false, sa and length are left untouched.
bool socketAddress(const QString &entry, sockaddr_un *sa, socklen_t *length)
{
    if (!entry.startsWith(QLatin1String("unix:")))
        return false;
    const QStringList pairs = entry.mid(5).split(QLatin1Char(','));
    for (const QString &pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("path") && key != QLatin1String("abstract"))
            continue;
        // Decoded only after the split, so an escaped comma or equals sign stays part of the
        // value.
        const QByteArray value =
            QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
        const bool abstract = key == QLatin1String("abstract");
        // An abstract name takes the leading NUL; a path needs room for its trailing one.
        if (value.isEmpty() || size_t(value.size()) + 1 > sizeof(sa->sun_path))
            return false;
        // The zeroed structure supplies both the leading NUL of an abstract name and the trailing
        // one of a path, so one length formula fits both.
        std::memset(sa, 0, sizeof(*sa));
        sa->sun_family = AF_UNIX;
        std::memcpy(sa->sun_path + (abstract ? 1 : 0), value.constData(), size_t(value.size()));
        *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(value.size()) + 1);
        return true;
    }
    return false;
}

namespace {

// True also when poll reports an error or a hangup; the caller's next socket call then finds out
// which.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Recomputed on every pass, so that a signal interrupting the poll can't extend the wait
        // past the deadline.
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return; without it SIGPIPE could
        // end the process.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (n < 0 && errno == EAGAIN && !waitFor(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// Appends what arrived, waiting for it until deadline; false when nothing came or the peer
// closed.
bool receive(int fd, QByteArray *input, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            input->append(buffer, n);
            return true;
        }
        // A wakeup without data, or an interrupted call, goes back to waiting under the same
        // deadline.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
}

// The wire format of the messages, little-endian, as D-Bus defines it.
constexpr char MethodCall = 1;
constexpr char MethodReturn = 2;
constexpr char Error = 3;
constexpr char ReplySerialField = 5;

// Pads relative to the start of out, so out must begin where its message begins; busCall() builds
// each message in an array of its own for that reason.
void align(QByteArray &out, int to)
{
    while (out.size() % to)
        out += '\0';
}

void appendU32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// A header field whose value is a string or an object path (type 's' or 'o').
void appendField(QByteArray &out, char code, char type, const QByteArray &value)
{
    align(out, 8);
    out += code;
    out += '\x01'; // a signature of one type
    out += type;
    out += '\0';
    align(out, 4);
    appendU32(out, quint32(value.size()));
    // The terminating NUL is sent but not counted: "Hello" has length 5 and takes 6 bytes.
    out += value + '\0';
}

// A call without arguments of member on the bus itself.
QByteArray busCall(const QByteArray &member, quint32 serial)
{
    // The size is given because the literal holds NULs. The bytes are the byte order
    // (little-endian), the type set on the next line, no flags, and protocol version 1.
    QByteArray message("l\0\0\x01", 4);
    message[1] = MethodCall;
    appendU32(message, 0); // no body
    appendU32(message, serial);
    appendU32(message, 0); // the length of the header fields, set below
    appendField(message, 1, 'o', "/org/freedesktop/DBus");
    appendField(message, 2, 's', "org.freedesktop.DBus");
    appendField(message, 3, 's', member);
    appendField(message, 6, 's', "org.freedesktop.DBus");
    // Measured before the final padding, which the length must not include. For Hello the fields
    // end at byte 125, giving 109, and the padded message is 128 bytes long.
    const quint32 fields = quint32(message.size() - 16);
    for (int i = 0; i < 4; ++i)
        message[12 + i] = char((fields >> (8 * i)) & 0xff);
    align(message, 8);
    return message;
}

// The caller makes sure that four bytes exist at this offset. Going through unsigned char keeps
// bytes above 0x7f from being sign-extended.
quint32 u32(const QByteArray &data, qsizetype at, bool little)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return little ? quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24
                  : quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

struct Message
{
    char type = 0;
    quint32 replySerial = 0; // 0: none
};

// Takes the first whole message off input. False while it has not all arrived; a malformed one
// makes *broken true.
bool takeMessage(QByteArray *input, Message *message, bool *broken)
{
    // The fixed header and the length of the fields, which together tell the size of the whole
    // message.
    if (input->size() < 16)
        return false;
    const QByteArray &data = *input;
    const bool little = data.at(0) == 'l';
    if (!little && data.at(0) != 'B') {
        *broken = true;
        return false;
    }
    const quint32 fieldsLength = u32(data, 12, little);
    const quint32 bodyLength = u32(data, 4, little);
    // Checked before waiting for the rest, so that an absurd length is refused instead of
    // gathered.
    if (fieldsLength > (1u << 26) || bodyLength > (1u << 27)) {
        *broken = true;
        return false;
    }
    const qsizetype fieldsEnd = 16 + qsizetype(fieldsLength);
    // The body starts on an 8-byte boundary: with 109 bytes of fields, fieldsEnd is 125 and the
    // body starts at 128.
    const qsizetype total = ((fieldsEnd + 7) & ~qsizetype(7)) + qsizetype(bodyLength);
    // Nothing has been taken off input yet, so the caller can append more and try again.
    if (data.size() < total)
        return false;

    message->type = data.at(1);
    message->replySerial = 0;
    qsizetype at = 16;
    while (at < fieldsEnd) {
        at = (at + 7) & ~qsizetype(7);
        if (at + 4 > fieldsEnd) {
            *broken = true;
            return false;
        }
        const char code = data.at(at);
        const int signatureLength = static_cast<unsigned char>(data.at(at + 1));
        if (signatureLength != 1) {
            *broken = true;
            return false;
        }
        const char type = data.at(at + 2);
        at += 4;
        if (type == 'u' || type == 'h' || type == 's' || type == 'o') {
            at = (at + 3) & ~qsizetype(3);
            if (at + 4 > fieldsEnd) {
                *broken = true;
                return false;
            }
            const quint32 value = u32(data, at, little);
            at += 4;
            if (type == 's' || type == 'o')
                at += qsizetype(value) + 1;
            else if (code == ReplySerialField)
                message->replySerial = value;
        } else if (type == 'g') {
            at += static_cast<unsigned char>(data.at(at)) + 2;
        } else {
            *broken = true;
            return false;
        }
    }
    input->remove(0, total);
    return true;
}

bool logsIn(int fd, const QDeadlineTimer &deadline)
{
    // EXTERNAL takes the user id as decimal digits, each then written in hex: 1000 becomes
    // "31303030".
    const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
    if (!sendAll(fd, QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline))
        return false;
    QByteArray input;
    // The answer may come in pieces; the size check stops a peer that keeps sending without ending
    // the line.
    while (!input.contains("\r\n")) {
        if (input.size() > 1024 || !receive(fd, &input, deadline))
            return false;
    }
    if (!input.startsWith("OK "))
        return false;
    // Whatever followed the line stays in input as the start of the message stream.
    input.remove(0, input.indexOf("\r\n") + 2);

    constexpr quint32 HelloSerial = 1;
    constexpr quint32 GetIdSerial = 2;
    // Both calls go out together without waiting for Hello's reply; the serials tell the replies
    // apart.
    if (!sendAll(fd, "BEGIN\r\n" + busCall("Hello", HelloSerial) + busCall("GetId", GetIdSerial),
                 deadline))
        return false;
    bool welcomed = false;
    for (;;) {
        Message message;
        bool broken = false;
        // One receive may bring several messages. Those that are not replies to our two serials,
        // such as signals, are skipped.
        while (takeMessage(&input, &message, &broken)) {
            const bool reply = message.type == MethodReturn || message.type == Error;
            if (reply && message.replySerial == HelloSerial) {
                if (message.type != MethodReturn)
                    return false;
                welcomed = true;
            } else if (reply && message.replySerial == GetIdSerial) {
                // An error counts as an answer to GetId, unlike for Hello, but only after Hello
                // has succeeded.
                return welcomed;
            }
        }
        if (broken || !receive(fd, &input, deadline))
            return false;
    }
}

} // namespace

bool mayAnswer(const QString &entry)
{
    sockaddr_un sa;
    socklen_t length = 0;
    if (!socketAddress(entry, &sa, &length))
        return false;
    struct stat st;
    // A leading NUL marks an abstract name, which has no file to look up.
    return sa.sun_path[0] == '\0' || (::stat(sa.sun_path, &st) == 0 && S_ISSOCK(st.st_mode));
}

bool answers(const QString &entry, const QDeadlineTimer &deadline, bool *taken)
{
    if (taken)
        *taken = false;
    sockaddr_un sa;
    socklen_t length = 0;
    if (!socketAddress(entry, &sa, &length))
        return false;
    // Non-blocking, so that connecting, sending and receiving wait only in waitFor(), under the
    // one deadline.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&sa), length) == 0;
    if (!ok && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t size = sizeof error;
        // A finished wait doesn't tell whether connecting succeeded; the socket's pending error
        // does.
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // Set before the login, so it stays true when the login then fails or runs out of time.
    if (ok && taken)
        *taken = true;
    ok = ok && logsIn(fd, deadline);
    ::close(fd);
    return ok;
}

} // namespace BusProbe
