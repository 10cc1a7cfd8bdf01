// SPDX-License-Identifier: GPL-2.0-or-later
#include "BusWorker.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

struct BusWorker::Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool running = false; // a task is being run
    bool closing = false; // the worker is gone: the thread ends once the queue is empty

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return closing || !tasks.empty(); });
            if (tasks.empty())
                return;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            running = true;
            lock.unlock();
            task();
            afterTask();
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

    static void afterTask();
};

namespace {

// The queues of the workers alive, for the finish at exit.
std::mutex registryMutex;
std::set<std::shared_ptr<BusWorker::Queue>> *registry = nullptr;
bool finishRegistered = false;

void finishAllAtExit()
{
    std::set<std::shared_ptr<BusWorker::Queue>> queues;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        if (registry)
            queues = *registry;
    }
    for (const auto &queue : queues)
        queue->finish(BusWorker::FinishAtExitMs);
}

} // namespace

// Exit handlers run in the reverse order of their registration, mixed with the destruction of
// the statics built before them. Registered after a task, once QtDBus is in use, the finish
// runs before QtDBus's own clean-up.
void BusWorker::Queue::afterTask()
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    if (finishRegistered)
        return;
    finishRegistered = true;
    std::atexit(finishAllAtExit);
}

BusWorker::BusWorker() : m_queue(std::make_shared<Queue>())
{
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        if (!registry)
            registry = new std::set<std::shared_ptr<Queue>>;
        registry->insert(m_queue);
    }
    std::thread([queue = m_queue] { queue->run(); }).detach();
}

BusWorker::~BusWorker()
{
    m_queue->finish(FinishAtExitMs);
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->closing = true;
    }
    m_queue->changed.notify_all();
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry->erase(m_queue);
}

void BusWorker::post(std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->tasks.push_back(std::move(task));
    }
    m_queue->changed.notify_all();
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
