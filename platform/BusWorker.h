// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSWORKER_H
#define BUSWORKER_H

#include <functional>
#include <memory>

// A thread of its own that runs one owner's bus work, task after task in the order posted, so
// that the owner's thread (the GUI thread) never waits for a bus. Each task bounds its own
// waits (BusConnection::open, call timeouts).
//
// What was posted still runs when the process ends normally: at exit, once a task has used
// QtDBus, every worker is given up to FinishAtExitMs to run what it holds, before QtDBus is
// taken down.
class BusWorker final
{
public:
    static constexpr int FinishAtExitMs = 5000;

    BusWorker();
    // Runs what was posted, for at most FinishAtExitMs; a task still running after that is
    // left to end on its own, and the thread with it.
    ~BusWorker();

    BusWorker(const BusWorker &) = delete;
    BusWorker &operator=(const BusWorker &) = delete;

    void post(std::function<void()> task);

    // Waits until every task posted so far has run, for at most timeoutMs. True when they have.
    bool finish(int timeoutMs);
    // True when no task is waiting or running.
    bool isIdle() const;

    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};

#endif // BUSWORKER_H
