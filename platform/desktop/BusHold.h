// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSHOLD_H
#define BUSHOLD_H

#include "desktop/BusWorker.h"

#include <QtGlobal>

#include <memory>
#include <utility>

// A hold that a service on a bus grants with a cookie and takes back with it, such as a power
// profile or an inhibited screen saver. The connection and the calls run on a thread of its own
// (BusWorker), in the order asked, so that every request returns at once. A subclass says what
// goes over the bus: its State (BusHoldState.h) makes the calls, and its requests post them.
class BusHold
{
public:
    // The connection and the hold, kept by the subclass's own state (BusHoldState.h).
    struct State;

    Q_DISABLE_COPY_MOVE(BusHold)

    // Waits until the requests made so far are done, for at most timeoutMs; true when they are.
    bool finish(int timeoutMs);
    // True when no request is waiting or being made.
    bool isIdle() const;
    // True while the service has granted a hold that has not been given back.
    bool isHeld() const;

protected:
    // state is the subclass's own; it is given back at exit if still held then.
    explicit BusHold(std::shared_ptr<State> state);
    // Gives back a hold still in force and closes; that runs on the worker's thread after the
    // object is gone, at the latest at exit (see BusWorker).
    ~BusHold();

    // Runs work on the worker's thread, after the requests before it, with the subclass's
    // state (StateType, the one given to the constructor).
    template <class StateType, class Work> void post(Work work)
    {
        m_worker.post(
            [state = m_state, work = std::move(work)] { work(static_cast<StateType &>(*state)); });
    }
    // Posts State::giveBack().
    void postGiveBack();

    // The subclass's state, for the flags it keeps.
    template <class StateType> const StateType &state() const
    {
        return static_cast<const StateType &>(*m_state);
    }

private:
    std::shared_ptr<State> m_state;
    BusWorker m_worker;
};

#endif // BUSHOLD_H
