// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/NeighbourSearch.h"

#include <QPromise>

#include <memory>
#include <system_error>
#include <thread>

NeighbourSearch::NeighbourSearch(const QByteArray &folder, const QString &patterns,
                                 const QByteArray &name, QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        if (m_watcher.future().resultCount() > 0)
            m_neighbours = m_watcher.result();
        m_done = true;
        emit found();
    });
    // The promise is shared with the thread: the watcher may go first, and then hears nothing.
    auto promise = std::make_shared<QPromise<DirListing::Neighbours>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    try {
        // Detached, so that leaving the program never waits for a long pass.
        std::thread([promise, folder, patterns, name] {
            promise->addResult(DirListing::neighboursOf(folder, patterns, name));
            promise->finish();
        }).detach();
    } catch (const std::system_error &) {
        promise->finish();
    }
}

NeighbourSearch::~NeighbourSearch() = default;
