// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef NEIGHBOURSEARCH_H
#define NEIGHBOURSEARCH_H

#include "base/DirListing.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

// A file's neighbours in its folder (DirListing::neighboursOf), looked for on a thread of its
// own so that a folder of a million entries costs the caller's thread nothing. found() comes
// once, on the thread the search was made on. A search deleted before then reports nothing;
// its thread ends on its own once the pass is over.
class NeighbourSearch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NeighbourSearch)

public:
    // Starts looking at once: folder, patterns and name as neighboursOf() takes them.
    NeighbourSearch(const QByteArray &folder, const QString &patterns, const QByteArray &name,
                    QObject *parent = nullptr);
    ~NeighbourSearch() override;

    // True from found() on.
    bool isDone() const { return m_done; }
    // What was found; nothing before isDone(), nor when no thread could be had.
    const DirListing::Neighbours &neighbours() const { return m_neighbours; }

signals:
    void found();

private:
    QFutureWatcher<DirListing::Neighbours> m_watcher;
    DirListing::Neighbours m_neighbours;
    bool m_done = false;
};

#endif // NEIGHBOURSEARCH_H
