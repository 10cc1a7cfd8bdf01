// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERPROCESS_H
#define PLAYERPROCESS_H

#include "base/LaunchRequest.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class QSocketNotifier;
class QTimer;
class RunState;

// The player's process: its argument vector and environment, its start with the slave channel
// as its standard input, following its end and ending it. One runs at a time; while it runs
// the run's mfd and pid name its channel and its process id.
class PlayerProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlayerProcess)

public:
    // run: the state of the run, whose mfd and pid start() sets; it must outlive this object.
    explicit PlayerProcess(RunState &run, QObject *parent = nullptr);
    // Does not end the player: the exit sequence does that, and the player dies with us anyway.
    ~PlayerProcess() override;

    // "mplayer", "-slave", the fast-decoding options with req.faster, then options (the mode's
    // own player options), the file (as mediaArgument() gives it), the address and the
    // pass-through arguments; each present only when not empty. The further files are not
    // among them: each is played in a run of its own.
    static std::vector<QByteArray> arguments(const LaunchRequest &req,
                                             const std::vector<QByteArray> &options);
    // A file name as the player's command line must hold it: a name that begins with "-"
    // would be taken for an option, so it gets "./" in front; any other is unchanged.
    static QByteArray mediaArgument(const QByteArray &name);
    // This process's environment; with a non-null home, HOME set to it (replacing any value).
    static std::vector<QByteArray> environment(const QByteArray *home);

    // How start() went; errno says why it failed.
    enum class Start {
        Started,
        // Nothing done: the pipe cannot be created or would leave too few descriptors for the
        // rest of the run.
        NoChannel,
        // No child could be created: pid is -1, and mfd the channel's write end, which nobody
        // reads, so that the first command written fails.
        NoChild,
    };

    // Starts path with args and env as the leader of its own process group, standard input on
    // a new pipe whose non-blocking write end goes into mfd; pid gets the child's id. With
    // output at 3 or above, that descriptor becomes the player's standard output; otherwise it
    // shares ours. Needs no application object.
    Start start(const QByteArray &path, const std::vector<QByteArray> &args,
                const std::vector<QByteArray> &env, int output = -1);
    // Follows the started player's end from the event loop (the ended signal); needs the
    // thread's event dispatcher. Once is enough, more do nothing.
    void follow();

    // Waits up to timeoutMs for the player's end, taking it in; true once it has ended.
    bool waitForEnd(int timeoutMs);

    // Sends sig to the player and to every process of its group while it runs. Once it has
    // ended nothing is sent: its id and its group's may then belong to other processes.
    void signal(int sig);

    // The player of this run, or null.
    static PlayerProcess *current();

    // Sends sig to run's pid (when greater than 0) and, for the current player, to its group;
    // never to a process that has ended and been taken in.
    static void signalPlayer(const RunState &run, int sig);

signals:
    // The player has ended and been taken in (no defunct process stays); whatever was left
    // running in its process group was killed first.
    void ended(int waitStatus);

private:
    // Takes in the ended player: kills the rest of its group while its ended process still
    // holds the id, then reaps it. False while it runs.
    bool collect();
    bool finish(int status);

    RunState &m_run;
    int m_pidfd = -1;
    int m_pid = -1;
    bool m_ended = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};

#endif // PLAYERPROCESS_H
