// SPDX-License-Identifier: GPL-2.0-or-later
// The key index of ZConfigLines: open addressing over line numbers.
#include "core/ZConfigLines.h"

quint32 ZConfigLines::hashOf(int group, QByteArrayView key)
{
    return quint32(qHash(key, size_t(group) * 0x9E3779B97F4A7C15ull + 1));
}

// The slot of the key line of key in group, or the empty slot where it would go.
qsizetype ZConfigLines::slotOf(int group, QByteArrayView key, quint32 hash) const
{
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[size_t(i)];
        if (slot.line < 0)
            return i;
        if (slot.hash == hash && m_lines[size_t(slot.line)].group == group &&
            keyOf(slot.line) == key)
            return i;
    }
}

// Makes line the key line in force of its group and key.
void ZConfigLines::indexLine(int line)
{
    indexLine(line, hashOf(m_lines[size_t(line)].group, keyOf(line)));
}

void ZConfigLines::indexLine(int line, quint32 hash)
{
    if ((m_used + 1) * 10 > qsizetype(m_slots.size()) * 7)
        growIndex();
    const QByteArrayView k = keyOf(line);
    const int group = m_lines[size_t(line)].group;
    Slot &slot = m_slots[size_t(slotOf(group, k, hash))];
    m_used += slot.line < 0;
    slot.line = line;
    slot.hash = hash;
}

void ZConfigLines::growIndex()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (const Slot &slot : old) {
        if (slot.line < 0)
            continue;
        qsizetype i = slot.hash & mask;
        while (m_slots[size_t(i)].line >= 0)
            i = (i + 1) & mask;
        m_slots[size_t(i)] = slot;
    }
}
