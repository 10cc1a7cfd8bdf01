// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERLINES_H
#define PLAYERLINES_H

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

// Cuts the player's output, as it comes in pieces, into its lines, each ended by "\n" or by the
// "\r" with which a status line rewrites itself. A file's name can hold anything, line ends
// included: the player echoes each name it was given in a line "Playing NAME." (and
// "ID_FILENAME=NAME" when it identifies the file), and such an echo of one of the names it was
// given is passed over whole. A line longer than the limit is passed over to its end, so that
// what is kept stays bounded whatever the player prints.
class PlayerLines final
{
public:
    // A whole line without its end, and the end ('\n' or '\r'). The view lasts for the call.
    using Sink = std::function<void(QByteArrayView line, char end)>;

    // limit: the longest line passed on; names: the player's arguments, the names it may echo.
    explicit PlayerLines(qsizetype limit, std::vector<QByteArray> names = {});

    // Takes the next piece of the output and passes on each line it completes.
    void take(QByteArrayView data, const Sink &sink);

private:
    // At the start of what is pending: the length of an echo of a name, 0 when none begins
    // there, -1 while what came so far cannot tell.
    qsizetype echoLength(QByteArrayView pending) const;
    // Passes on what m_pending holds from m_at on, as far as it can tell.
    void cut(const Sink &sink);

    qsizetype m_limit;
    std::vector<QByteArray> m_echoes; // each echo of each name
    QByteArray m_pending;             // from the start of a line on, not yet passed on
    qsizetype m_at = 0;               // where the line under way starts in m_pending
    bool m_skipping = false;          // the line under way is too long to be passed on
};

#endif // PLAYERLINES_H
