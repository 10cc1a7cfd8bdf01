// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSWORKER_H
#define BUSWORKER_H

#include <functional>
#include <memory>

// A thread of its own that runs one owner's bus work, task after task in the order posted, so
// that the owner's thread (the GUI thread) never waits for a bus. Each task bounds its own
// waits (BusConnection::open, call timeouts).
//
// What was posted still runs, also after the worker is gone: its thread ends once it has run
// everything. When the process ends normally (exit(), Qt's own included), every thread still
// running is given its exit task and up to FinishAtExitMs to run what it holds, before QtDBus
// is taken down (see finishAtExit()); what is posted after that is dropped.
class BusWorker final
{
public:
    static constexpr int FinishAtExitMs = 5000;

    BusWorker();
    // Returns at once.
    ~BusWorker();

    BusWorker(const BusWorker &) = delete;
    BusWorker &operator=(const BusWorker &) = delete;

    void post(std::function<void()> task);
    // A task posted at exit, such as giving back what is held; replaces the one set before.
    void setExitTask(std::function<void()> task);

    // Waits until every task posted so far has run, for at most timeoutMs. True when they have.
    bool finish(int timeoutMs);
    // True when no task is waiting or running.
    bool isIdle() const;

    // To be called by a task right after it opened a QtDBus connection, so that the finish at
    // exit comes before QtDBus's own clean-up.
    static void finishAtExit();

    struct Queue;

private:
    std::shared_ptr<Queue> m_queue;
};

#endif // BUSWORKER_H
