// SPDX-License-Identifier: GPL-2.0-or-later
#include "TerminationSignals.h"

#include "TraceOutput.h"

#include "BusWorker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace TerminationSignals {

namespace {

int wakePipe[2] = {-1, -1};
std::vector<Stage *> stages;
// Lives with the application object; enabled only while a stage is on, so that a signal
// that comes between stages stays in the pipe for the next one.
QPointer<QSocketNotifier> notifier;

void onSignal(int sig)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(sig);
    const ssize_t written = ::write(wakePipe[1], &byte, 1);
    Q_UNUSED(written);
    errno = savedErrno;
}

void deliver()
{
    unsigned char bytes[16];
    int sig = 0;
    ssize_t got = 0;
    while ((got = ::read(wakePipe[0], bytes, sizeof bytes)) > 0) {
        if (sig == 0)
            sig = bytes[0];
    }
    if (sig != 0 && !stages.empty())
        stages.back()->act(sig);
}

void listen()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (notifier || !app || wakePipe[0] < 0)
        return;
    notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &deliver);
}

} // namespace

void catchSignals()
{
    if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void endProcess(int sig)
{
    // What the bus threads were asked, the clock and the light given back, is done first.
    BusWorker::finishAll();
    TraceOutput::flushAll();
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig); // not reached for a signal whose default ends the process
}

Stage::Stage(std::function<void(int)> action, QObject *parent)
    : QObject(parent), m_action(std::move(action))
{
    catchSignals();
    stages.push_back(this);
    listen();
    if (notifier)
        notifier->setEnabled(true);
}

Stage::~Stage()
{
    stages.erase(std::remove(stages.begin(), stages.end(), this), stages.end());
    if (stages.empty() && notifier)
        notifier->setEnabled(false);
}

} // namespace TerminationSignals
