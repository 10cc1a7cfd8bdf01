// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlayerProcess.h"

#include "base/RunState.h"
#include "core/DescriptorRoom.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

PlayerProcess *running = nullptr;

void closeDescriptorsFrom3(int openMax)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    for (int fd = 3; fd < openMax; ++fd)
        ::close(fd);
}

enum class ChildState { Running, Ended, Gone, Unknown };

// Looks at child without taking it in: until it is taken in, its process id and the number of
// its group cannot go to another process. Gone: not a child of ours (or taken in already);
// Unknown: the look failed otherwise.
ChildState childState(pid_t child)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD ? ChildState::Gone : ChildState::Unknown;
    return info.si_pid == child ? ChildState::Ended : ChildState::Running;
}

std::vector<char *> pointers(const std::vector<QByteArray> &strings)
{
    std::vector<char *> list;
    list.reserve(strings.size() + 1);
    for (const QByteArray &s : strings)
        list.push_back(const_cast<char *>(s.constData()));
    list.push_back(nullptr);
    return list;
}

} // namespace

PlayerProcess::PlayerProcess(RunState &run, QObject *parent) : QObject(parent), m_run(run) {}

PlayerProcess::~PlayerProcess()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    if (running == this)
        running = nullptr;
}

std::vector<QByteArray> PlayerProcess::arguments(const LaunchRequest &req,
                                                 const std::vector<QByteArray> &options)
{
    std::vector<QByteArray> args{"mplayer", "-slave"};
    if (req.faster) {
        args.emplace_back("-lavdopts");
        args.emplace_back("fast=1:lowres=1:skiploopfilter=nonkey");
    }
    args.insert(args.end(), options.begin(), options.end());
    if (!req.mfile.isEmpty())
        args.push_back(mediaArgument(req.mfile));
    if (!req.url.isEmpty())
        args.push_back(req.url);
    args.insert(args.end(), req.passThrough.begin(), req.passThrough.end());
    return args;
}

QByteArray PlayerProcess::mediaArgument(const QByteArray &name)
{
    return name.startsWith('-') ? "./" + name : name;
}

std::vector<QByteArray> PlayerProcess::environment(const QByteArray *home)
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        if (!home || std::strncmp(*e, "HOME=", 5) != 0)
            env.emplace_back(*e);
    }
    if (home)
        env.emplace_back("HOME=" + *home);
    return env;
}

namespace {

// The child's whole life before exec: only calls that are safe while it shares our memory. A
// function of its own, so that nothing of the caller's frame lives across vfork.
__attribute__((noinline)) pid_t spawn(const char *file, char *const *argv, char *const *envp,
                                      int input, int output, int closeUpTo)
{
    const pid_t parent = ::getpid();
    const pid_t child = ::vfork();
    if (child == 0) {
        // The player dies with us, however we end; had we died before that was set, it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // A group of its own, so that whatever it starts can be ended with it.
        ::setpgid(0, 0);
        ::dup2(input, 0);
        if (output >= 3)
            ::dup2(output, 1);
        closeDescriptorsFrom3(closeUpTo);
        ::execve(file, argv, envp);
        ::_exit(127);
    }
    return child;
}

} // namespace

PlayerProcess::Start PlayerProcess::start(const QByteArray &path,
                                          const std::vector<QByteArray> &args,
                                          const std::vector<QByteArray> &env, int output)
{
    int pfd[2];
    if (::pipe2(pfd, O_CLOEXEC) != 0)
        return Start::NoChannel;
    // A run that starts its player with no room left for what it opens next could not end
    // well: the window system, for one, waits for ever for a descriptor it cannot receive.
    if (DescriptorRoom::freeDescriptors(DescriptorRoom::AfterPlayerStart) <
        DescriptorRoom::AfterPlayerStart) {
        ::close(pfd[0]);
        ::close(pfd[1]);
        errno = EMFILE;
        return Start::NoChannel;
    }
    // Everything the child uses is ready before it exists: it shares our memory until exec.
    const std::vector<char *> argv = pointers(args);
    const std::vector<char *> envp = pointers(env);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int closeUpTo = openMax > 256 ? int(std::min(openMax, 65536L)) : 256;
    m_pid = spawn(path.constData(), argv.data(), envp.data(), pfd[0], output, closeUpTo);
    const int spawnError = errno;
    ::close(pfd[0]);
    // Only our end: a player that stops reading must never block us.
    ::fcntl(pfd[1], F_SETFL, ::fcntl(pfd[1], F_GETFL) | O_NONBLOCK);
    m_run.mfd = pfd[1];
    m_run.pid = m_pid;
    running = this;
    errno = spawnError;
    return m_pid > 0 ? Start::Started : Start::NoChild;
}

void PlayerProcess::follow()
{
    if (m_pid <= 0 || m_notifier || m_poll)
        return;
    m_pidfd = int(::syscall(SYS_pidfd_open, m_pid, 0));
    if (m_pidfd >= 0) {
        m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { collect(); });
        return;
    }
    // Kernels without process descriptors: look now and then.
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, [this] { collect(); });
    m_poll->start(200);
}

bool PlayerProcess::collect()
{
    if (m_ended)
        return true;
    switch (childState(m_pid)) {
    case ChildState::Running:
    case ChildState::Unknown:
        return false;
    case ChildState::Gone:
        // Taken in elsewhere: its number may already be another's, so it gets no signal.
        return finish(0);
    case ChildState::Ended:
        break;
    }
    // What it left running in its group goes with it, while the number is still its own.
    ::kill(-m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, WNOHANG);
    return finish(status);
}

bool PlayerProcess::finish(int status)
{
    m_ended = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_poll)
        m_poll->stop();
    emit ended(status);
    return true;
}

bool PlayerProcess::waitForEnd(int timeoutMs)
{
    if (m_pid <= 0)
        return true;
    constexpr int Step = 20;
    for (int waited = 0; !collect(); waited += Step) {
        if (waited >= timeoutMs)
            return false;
        if (m_pidfd >= 0) {
            pollfd p{m_pidfd, POLLIN, 0};
            ::poll(&p, 1, std::min(Step, timeoutMs - waited));
        } else {
            ::usleep(Step * 1000);
        }
    }
    return true;
}

void PlayerProcess::signal(int sig)
{
    if (m_pid <= 0 || collect())
        return;
    ::kill(m_pid, sig);
    // What it started may outlive it; the group id stays taken while any of them runs.
    ::kill(-m_pid, sig);
}

PlayerProcess *PlayerProcess::current()
{
    return running;
}

void PlayerProcess::signalPlayer(const RunState &run, int sig)
{
    const int pid = run.pid;
    if (running && running->m_pid == pid) {
        running->signal(sig);
        return;
    }
    // Without its process object, only a child of ours not yet taken in: any other process
    // may have been given that number since.
    if (pid <= 0)
        return;
    const ChildState state = childState(pid);
    if (state == ChildState::Running || state == ChildState::Ended)
        ::kill(pid, sig);
}
