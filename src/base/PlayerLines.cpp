// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlayerLines.h"

#include <algorithm>

namespace {

// The lines that echo a name: the player's own, and its identification's.
constexpr QByteArrayView EchoForms[][2] = {{"Playing ", ".\n"}, {"ID_FILENAME=", "\n"}};
// Taken in slices, so that a piece of megabytes with no line end is never copied whole.
constexpr qsizetype Slice = 4096;

qsizetype lineEnd(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            return i;
    }
    return -1;
}

} // namespace

PlayerLines::PlayerLines(qsizetype limit, std::vector<QByteArray> names) : m_limit(limit)
{
    for (const QByteArray &name : names) {
        for (const auto &form : EchoForms)
            m_echoes.push_back(form[0].toByteArray() + name + form[1].toByteArray());
    }
}

void PlayerLines::take(QByteArrayView data, const Sink &sink)
{
    while (!data.isEmpty()) {
        const QByteArrayView slice = data.first(std::min(data.size(), Slice));
        data = data.sliced(slice.size());
        m_pending.append(slice);
        cut(sink);
        m_pending.remove(0, m_at);
        m_at = 0;
    }
}

void PlayerLines::cut(const Sink &sink)
{
    for (;;) {
        const QByteArrayView pending = QByteArrayView(m_pending).sliced(m_at);
        if (m_skipping) {
            const qsizetype end = lineEnd(pending);
            if (end < 0) {
                m_at = m_pending.size();
                return;
            }
            m_at += end + 1;
            m_skipping = false;
            continue;
        }
        const qsizetype echo = echoLength(pending);
        if (echo < 0)
            return;
        if (echo > 0) {
            m_at += echo;
            continue;
        }
        const qsizetype end = lineEnd(pending);
        if (end < 0) {
            if (pending.size() > m_limit) {
                m_skipping = true;
                m_at = m_pending.size();
            }
            return;
        }
        if (end <= m_limit)
            sink(pending.first(end), pending[end]);
        m_at += end + 1;
    }
}

qsizetype PlayerLines::echoLength(QByteArrayView pending) const
{
    // The longest echo that is there, unless a longer one may still come.
    qsizetype longest = 0;
    for (const QByteArray &echo : m_echoes) {
        if (pending.startsWith(echo))
            longest = std::max(longest, echo.size());
        else if (QByteArrayView(echo).startsWith(pending))
            return -1;
    }
    return longest;
}
