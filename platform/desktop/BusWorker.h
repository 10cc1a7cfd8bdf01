// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSWORKER_H
#define BUSWORKER_H

#include <functional>
#include <memory>

// A thread of its own that runs one owner's bus work, task after task in the order posted, so
// that the owner's thread (the GUI thread) never waits for a bus. Each task bounds its own
// waits (BusConnection::open, call timeouts). Without a thread, or when QtDBus does not work
// (BusConnection::usable()), nothing posted is run: it is dropped.
//
// What was posted still runs, also after the worker is gone: its thread ends once it has run
// everything. When the process ends (finishAll() at the end of main, or exit(), Qt's own
// included), every thread still running is given its exit task and up to FinishAtExitMs to
// run what it holds, before QtDBus is taken down; what is posted after that is dropped.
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

    // Posts every worker's exit task, waits for every thread still running to run what it
    // holds (up to FinishAtExitMs each), and drops what is posted after that. For the end of
    // the process; also run by exit().
    static void finishAll();

    struct Queue;

private:
    void leaveOut();

    std::shared_ptr<Queue> m_queue;
};

#endif // BUSWORKER_H
