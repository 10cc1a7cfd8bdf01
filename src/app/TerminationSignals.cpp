// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/TerminationSignals.h"

#include "base/TraceOutput.h"

#include "desktop/BusWorker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TerminationSignals {

namespace {

int wakePipe[2] = {-1, -1};
std::vector<Stage *> stages;
// Lives with the application object; enabled only while a stage is on, so that a signal
// that comes between stages stays in the pipe for the next one.
QPointer<QSocketNotifier> notifier;

std::atomic<void (*)()> giveBackHook{nullptr};
// The first termination signal; 0 before it.
std::atomic<int> caught{0};
std::atomic<bool> givenBack{false};
sem_t watchdogWake;
bool watchdogRuns = false;
// The timer that cuts a hung run short: SIGALRM at HardMs, or at StageMs without the thread.
timer_t hardTimer;
bool hardTimerMade = false;

void arm(int ms)
{
    if (!hardTimerMade)
        return;
    itimerspec when = {};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    ::timer_settime(hardTimer, 0, &when, nullptr);
}

void giveBackOnce()
{
    if (givenBack.exchange(true))
        return;
    if (void (*giveBack)() = giveBackHook.load())
        giveBack();
}

[[noreturn]] void endAsSignalled(int sig)
{
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig); // not reached for a signal whose default ends the process
}

// The run had StageMs to end after the signal and is still there.
[[noreturn]] void endForTheStage()
{
    const int sig = caught.load();
    arm(HardMs - StageMs);
    giveBackOnce();
    BusWorker::finishAll();
    TraceOutput::flushAll(TraceOutput::StallMs);
    endAsSignalled(sig);
}

void watch()
{
    while (::sem_wait(&watchdogWake) != 0) {
    }
    timespec until;
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += StageMs / 1000;
    until.tv_nsec += long(StageMs % 1000) * 1000000L;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    endForTheStage();
}

void onTimer(int)
{
    // With the thread, or the second time round: the give-back itself hangs.
    static volatile sig_atomic_t fired = 0;
    if (watchdogRuns || fired)
        ::_exit(128 + caught.load());
    fired = 1;
    endForTheStage();
}

void onSignal(int sig)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(sig);
    const ssize_t written = ::write(wakePipe[1], &byte, 1);
    Q_UNUSED(written);
    int none = 0;
    if (giveBackHook.load() && caught.compare_exchange_strong(none, sig)) {
        if (watchdogRuns)
            ::sem_post(&watchdogWake);
        else
            arm(StageMs);
    }
    errno = savedErrno;
}

void startWatchdog()
{
    struct sigaction action = {};
    action.sa_handler = onTimer;
    // The second expiry must reach a handler that hangs in the give-back.
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    hardTimerMade = ::timer_create(CLOCK_MONOTONIC, &event, &hardTimer) == 0;
    if (::sem_init(&watchdogWake, 0, 0) != 0)
        return;
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread(watch).detach();
        watchdogRuns = true;
    } catch (const std::system_error &) {
        // The timer's handler does the watchdog's work.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
    startWatchdog();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

void setGiveBack(void (*giveBack)())
{
    giveBackHook = giveBack;
}

void endProcess(int sig)
{
    // What the bus threads were asked, the clock and the light given back, is done first.
    BusWorker::finishAll();
    TraceOutput::flushAll();
    endAsSignalled(sig);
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
