// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/BusWorker.h"

#include "desktop/BusConnection.h"

#include <QDebug>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <pthread.h>

struct BusWorker::Queue : std::enable_shared_from_this<BusWorker::Queue>
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    std::function<void()> exitTask;
    bool running = false; // a task is being run
    bool closing = false; // the worker is gone: the thread ends once the queue is empty
    bool dead = false;    // no thread: nothing is ever run

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return closing || !tasks.empty(); });
            if (tasks.empty()) {
                lock.unlock();
                retire();
                return;
            }
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            running = true;
            lock.unlock();
            task();
            lock.lock();
            running = false;
            changed.notify_all();
        }
    }

    bool finish(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return tasks.empty() && !running; });
    }

    void retire();
};

namespace {

// The queues of the workers alive, for the finish at exit.
std::mutex registryMutex;
std::set<std::shared_ptr<BusWorker::Queue>> *registry = nullptr;

// Set once the finish at exit has run: nothing posted after it may reach QtDBus.
std::atomic<bool> exiting{false};

void finishAllAtExit()
{
    BusWorker::finishAll();
}

} // namespace

void BusWorker::finishAll()
{
    std::set<std::shared_ptr<Queue>> queues;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        if (registry)
            queues = *registry;
    }
    for (const auto &queue : queues) {
        const std::lock_guard<std::mutex> lock(queue->mutex);
        // A worker that is gone has posted its own end, and its thread may be ending.
        if (queue->exitTask && !queue->closing)
            queue->tasks.push_back(std::move(queue->exitTask));
        queue->exitTask = nullptr;
        queue->changed.notify_all();
    }
    for (const auto &queue : queues)
        queue->finish(FinishAtExitMs);
    exiting = true;
}

void BusWorker::Queue::retire()
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry->erase(shared_from_this());
}

BusWorker::BusWorker() : m_queue(std::make_shared<Queue>())
{
    // Exit handlers run in the reverse order of their registration, mixed with the destruction
    // of the statics built before them. QtDBus's own are built first, so that the finish at
    // exit, when the process ends by exit() without finishAll(), runs before they go: a
    // connection to an address that fails at once builds its connection manager and loads the
    // bus library (whose calls fail once its statics are gone), and nothing else.
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (BusConnection::usable())
            std::atexit(finishAllAtExit);
    });
    if (!BusConnection::usable()) {
        leaveOut();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        if (!registry)
            registry = new std::set<std::shared_ptr<Queue>>;
        registry->insert(m_queue);
    }
    // The thread starts with every signal blocked: process signals go to the GUI thread.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread([queue = m_queue] { queue->run(); }).detach();
    } catch (const std::system_error &) {
        qDebug("No thread for bus work: the desktop service is left out");
        leaveOut();
        const std::lock_guard<std::mutex> lock(registryMutex);
        registry->erase(m_queue);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The work is never run, and never on the caller's thread, which must not wait for a bus. What
// is posted is dropped, which tells a task's waiters through what it holds.
void BusWorker::leaveOut()
{
    m_queue->closing = true;
    m_queue->dead = true;
}

BusWorker::~BusWorker()
{
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->closing = true;
    }
    m_queue->changed.notify_all();
}

void BusWorker::post(std::function<void()> task)
{
    if (exiting)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (m_queue->dead)
            return;
        m_queue->tasks.push_back(std::move(task));
    }
    m_queue->changed.notify_all();
}

void BusWorker::setExitTask(std::function<void()> task)
{
    const std::lock_guard<std::mutex> lock(m_queue->mutex);
    if (m_queue->dead)
        return;
    m_queue->exitTask = std::move(task);
}

bool BusWorker::finish(int timeoutMs)
{
    return m_queue->finish(timeoutMs);
}

bool BusWorker::isIdle() const
{
    const std::lock_guard<std::mutex> lock(m_queue->mutex);
    return m_queue->tasks.empty() && !m_queue->running;
}
