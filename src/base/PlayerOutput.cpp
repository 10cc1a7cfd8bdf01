// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlayerOutput.h"

#include "base/TraceOutput.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A copy of fd at 3 or above, closed on exec; fd itself is closed. -1 on failure.
int aboveStandard(int fd)
{
    if (fd >= 3)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

} // namespace

PlayerOutput::PlayerOutput(QObject *parent) : QObject(parent) {}

PlayerOutput::~PlayerOutput()
{
    delete m_notifier;
    for (int fd : {m_read, m_write}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PlayerOutput::open(const std::vector<QByteArray> &playerArgs)
{
    m_report = PlayerReport(playerArgs);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    m_read = aboveStandard(fds[0]);
    m_write = aboveStandard(fds[1]);
    if (m_read < 0 || m_write < 0)
        return false;
    ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) | O_NONBLOCK);
    return true;
}

void PlayerOutput::playerStarted()
{
    if (m_write >= 0)
        ::close(m_write);
    m_write = -1;
}

void PlayerOutput::follow()
{
    if (m_read < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PlayerOutput::readNow);
}

void PlayerOutput::readNow()
{
    if (m_read < 0)
        return;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_read, buffer, sizeof buffer);
        if (got > 0) {
            take(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            // The player and all it started have gone: nothing more will come.
            if (m_notifier)
                m_notifier->setEnabled(false);
            ::close(m_read);
            m_read = -1;
        }
        return;
    }
}

void PlayerOutput::take(const char *data, qsizetype size)
{
    // Through the one writer of our standard output, which the key traces share: a pipe that
    // nobody reads costs what does not fit, never a wait.
    TraceOutput::standardOutput().write(QByteArrayView(data, size));
    const PlayerFacts::Facts changed = m_report.take(QByteArrayView(data, size));
    if (!changed)
        return;
    emit factsChanged(changed);
    if (changed & PlayerFacts::Fact::Paused)
        emit pauseReported(m_report.facts().paused);
}
