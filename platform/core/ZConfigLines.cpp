// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ZConfigLines.h"

#include <QStringDecoder>

#include <cstring>

namespace {

const QByteArrayView Eols[] = {"", "\n", "\r\n"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// Narrows [begin, end) of text to leave out the blanks at both ends.
void trim(QByteArrayView text, qsizetype &begin, qsizetype &end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
}

qsizetype indexOf(QByteArrayView text, char c, qsizetype from, qsizetype to)
{
    if (from >= to)
        return -1;
    const void *hit = std::memchr(text.data() + from, c, size_t(to - from));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The bytes a name is compared by: the UTF-8 of the text it decodes to.
QByteArray decodedUtf8(QByteArrayView bytes)
{
    return isAscii(bytes) ? bytes.toByteArray() : ZConfigLines::toText(bytes).toUtf8();
}

} // namespace

QString ZConfigLines::toText(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(utf8);
}

// Indexes key lines a few at a time: the slot of each is fetched from memory while the lines
// before it go in, which on a large file more than halves the time to open it. Lines go in in
// their order, so that the last of a duplicate key stays in force.
class ZConfigLines::IndexQueue
{
public:
    explicit IndexQueue(ZConfigLines &lines) : m_owner(lines) {}
    void push(int line)
    {
        const quint32 hash = hashOf(m_owner.m_lines[size_t(line)].group, m_owner.keyOf(line));
        __builtin_prefetch(&m_owner.m_slots[hash & (m_owner.m_slots.size() - 1)]);
        if (m_count == Depth)
            popOldest();
        m_pending[(m_head + m_count++) % Depth] = {line, hash};
    }
    void drain()
    {
        while (m_count > 0)
            popOldest();
    }

private:
    static constexpr int Depth = 16;
    void popOldest()
    {
        m_owner.indexLine(m_pending[m_head].line, m_pending[m_head].hash);
        m_head = (m_head + 1) % Depth;
        --m_count;
    }

    ZConfigLines &m_owner;
    Slot m_pending[Depth];
    int m_head = 0;
    int m_count = 0;
};

ZConfigLines::ZConfigLines(const QByteArray &content) : m_file(content)
{
    const char *data = m_file.constData();
    const qsizetype size = m_file.size();
    // Counted first, so that neither the lines nor the index are copied while they grow.
    qsizetype count = 0;
    for (qsizetype at = 0; (at = indexOf(m_file, '\n', at, size)) >= 0; ++at)
        ++count;
    count += size > 0 && data[size - 1] != '\n';
    m_lines.reserve(size_t(count) + 16);
    qsizetype slotCount = 16;
    while (slotCount * 7 < count * 10)
        slotCount *= 2;
    m_slots.assign(size_t(slotCount), Slot());

    const qsizetype firstEol = indexOf(m_file, '\n', 0, size);
    m_eol = firstEol > 0 && data[firstEol - 1] == '\r' ? 2 : 1;
    IndexQueue queue(*this);
    int group = -1;
    for (qsizetype pos = 0; pos < size;) {
        Line line;
        line.start = pos;
        const qsizetype end = indexOf(m_file, '\n', pos, size);
        if (end < 0) {
            line.size = qint32(size - pos);
            pos = size;
        } else {
            line.size = qint32(end - pos);
            line.eol = 1;
            pos = end + 1;
            if (line.size > 0 && data[line.start + line.size - 1] == '\r') {
                --line.size;
                line.eol = 2;
            }
        }
        line.next = qint32(m_lines.size()) + 1;
        m_lines.push_back(line);
        const int index = int(m_lines.size()) - 1;
        if (parseLine(index, group))
            queue.push(index);
    }
    queue.drain();
    if (!m_lines.empty()) {
        m_lines.back().next = -1;
        m_first = 0;
        m_last = qint32(m_lines.size()) - 1;
    }
}

QByteArrayView ZConfigLines::text(const Line &line) const
{
    const QByteArray &bytes = line.added ? m_added : m_file;
    return QByteArrayView(bytes.constData() + line.start, line.size);
}

QByteArrayView ZConfigLines::keyOf(int line) const
{
    const auto decoded = m_decodedKeys.constFind(line);
    if (decoded != m_decodedKeys.cend())
        return *decoded;
    const Line &l = m_lines[size_t(line)];
    return text(l).sliced(l.keyStart, l.keyEnd - l.keyStart);
}

// group is the group the lines above put this one in (-1: none), and is updated by a header.
// true for a key line of a group, which is then to be indexed.
bool ZConfigLines::parseLine(int index, int &group)
{
    Line &line = m_lines[size_t(index)];
    const QByteArrayView t = text(line);
    qsizetype begin = 0;
    qsizetype end = t.size();
    trim(t, begin, end);
    if (begin == end || t[begin] == '#' || t[begin] == ';')
        return false;
    if (t[begin] == '[') {
        qsizetype nameEnd = indexOf(t, ']', begin, end);
        if (nameEnd < 0) {
            group = -1; // a broken header ends the group above
            return false;
        }
        qsizetype nameBegin = begin + 1;
        trim(t, nameBegin, nameEnd);
        group = groupNumber(t.sliced(nameBegin, nameEnd - nameBegin), true);
        m_groupLast[size_t(group)] = index;
        return false;
    }
    if (group < 0 || indexOf(t, '=', 0, t.size()) < 0)
        return false;
    parseKeyLine(line);
    if (line.keyStart == line.keyEnd)
        return false;
    line.group = group;
    const QByteArrayView keyBytes = t.sliced(line.keyStart, line.keyEnd - line.keyStart);
    if (!isAscii(keyBytes)) {
        const QByteArray decoded = decodedUtf8(keyBytes);
        if (decoded != keyBytes)
            m_decodedKeys.insert(index, decoded);
    }
    m_groupLast[size_t(group)] = index;
    return true;
}

// The key and value of a line that holds a '=', blanks around each left out.
void ZConfigLines::parseKeyLine(Line &line) const
{
    const QByteArrayView t = text(line);
    const qsizetype eq = indexOf(t, '=', 0, t.size());
    qsizetype keyBegin = 0;
    qsizetype keyEnd = eq;
    trim(t, keyBegin, keyEnd);
    qsizetype valueBegin = eq + 1;
    qsizetype valueEnd = t.size();
    trim(t, valueBegin, valueEnd);
    line.keyStart = qint32(keyBegin);
    line.keyEnd = qint32(keyEnd);
    line.valueStart = qint32(valueBegin);
    line.valueEnd = qint32(valueEnd);
}

int ZConfigLines::groupNumber(QByteArrayView name, bool create)
{
    const QByteArray decoded = decodedUtf8(name);
    const auto found = m_groupNumbers.constFind(decoded);
    if (found != m_groupNumbers.cend())
        return *found;
    if (!create)
        return -1;
    const qint32 number = qint32(m_groupLast.size());
    m_groupNumbers.insert(decoded, number);
    m_groupLast.push_back(-1);
    return number;
}

int ZConfigLines::find(QByteArrayView group, QByteArrayView key) const
{
    const int number = m_groupNumbers.value(decodedUtf8(group), -1);
    if (number < 0)
        return -1;
    const QByteArray decoded = decodedUtf8(key);
    return m_slots[size_t(slotOf(number, decoded, hashOf(number, decoded)))].line;
}

QByteArrayView ZConfigLines::value(int line) const
{
    const Line &l = m_lines[size_t(line)];
    return text(l).sliced(l.valueStart, l.valueEnd - l.valueStart);
}

void ZConfigLines::setValue(int line, QByteArrayView value)
{
    Line &l = m_lines[size_t(line)];
    if (l.newKey) {
        setNewKeyLine(l, keyOf(line), value);
        return;
    }
    const QByteArrayView old = text(l);
    // "key =" gets "key = value", not "key =value".
    const bool blank = l.valueStart == l.valueEnd && l.valueStart >= 2 &&
                       old[l.valueStart - 1] == '=' && isBlank(old[l.valueStart - 2]);
    QByteArray bytes;
    bytes.reserve(old.size() + value.size() + 1);
    bytes.append(old.first(l.valueStart));
    if (blank)
        bytes.append(' ');
    bytes.append(value).append(old.sliced(l.valueEnd));
    l.start = m_added.size();
    l.size = qint32(bytes.size());
    l.added = true;
    m_added.append(bytes);
    l.valueStart += blank;
    l.valueEnd = l.valueStart + qint32(value.size());
}

int ZConfigLines::newLine(const QByteArray &bytes)
{
    Line line;
    line.start = m_added.size();
    line.size = qint32(bytes.size());
    line.added = true;
    line.eol = m_eol;
    m_added.append(bytes);
    m_lines.push_back(line);
    return qint32(m_lines.size()) - 1;
}

void ZConfigLines::linkAfter(int at, int line)
{
    Line &before = m_lines[size_t(at)];
    if (before.eol == 0)
        before.eol = m_eol; // the last line gets a line end before anything follows it
    m_lines[size_t(line)].next = before.next;
    before.next = line;
    if (at == m_last)
        m_last = line;
}

void ZConfigLines::setNewKeyLine(Line &line, QByteArrayView key, QByteArrayView value)
{
    QByteArray bytes = key.toByteArray();
    bytes.append(value.isEmpty() ? " =" : " = ").append(value);
    line.start = m_added.size();
    line.size = qint32(bytes.size());
    line.added = true;
    line.newKey = true;
    line.keyStart = 0;
    line.keyEnd = qint32(key.size());
    line.valueStart = line.keyEnd + (value.isEmpty() ? 2 : 3);
    line.valueEnd = line.valueStart + qint32(value.size());
    m_added.append(bytes);
}

void ZConfigLines::add(QByteArrayView group, QByteArrayView key, QByteArrayView value)
{
    int number = groupNumber(group, false);
    if (number < 0) {
        appendGroup(group);
        number = groupNumber(group, false);
    }
    const int line = newLine(QByteArray());
    Line &l = m_lines[size_t(line)];
    setNewKeyLine(l, key, value);
    l.group = number;
    linkAfter(m_groupLast[size_t(number)], line);
    m_groupLast[size_t(number)] = line;
    indexLine(line);
}

// A new group is parted from what is above it by one blank line. Above the first one that is
// the end of the file as read, which may gain keys yet, so whether it already ends in a blank
// line is only known when the lines are joined.
void ZConfigLines::appendGroup(QByteArrayView name)
{
    if (m_last >= 0) {
        Line &last = m_lines[size_t(m_last)];
        if (last.eol == 0)
            last.eol = m_eol;
        const int blank = newLine(QByteArray());
        m_lines[size_t(blank)].separator = !m_groupAppended;
        linkAfter(m_last, blank);
    }
    m_groupAppended = true;
    QByteArray bytes = name.toByteArray();
    bytes.prepend('[').append(']');
    const int header = newLine(bytes);
    if (m_last < 0)
        m_first = m_last = header;
    else
        linkAfter(m_last, header);
    m_groupLast[size_t(groupNumber(name, true))] = header;
}

QByteArray ZConfigLines::joined(QByteArrayView prefix) const
{
    qsizetype total = prefix.size();
    for (qint32 i = m_first; i >= 0; i = m_lines[size_t(i)].next)
        total += m_lines[size_t(i)].size + Eols[m_lines[size_t(i)].eol].size();
    QByteArray out;
    out.reserve(total);
    out.append(prefix);
    const QByteArray blankLine = Eols[m_eol].toByteArray() + Eols[m_eol].toByteArray();
    for (qint32 i = m_first; i >= 0; i = m_lines[size_t(i)].next) {
        const Line &line = m_lines[size_t(i)];
        if (!line.separator || !out.endsWith(blankLine))
            out.append(text(line)).append(Eols[line.eol]);
    }
    return out;
}

void ZConfigLines::rebase(const QByteArray &content)
{
    m_file = content;
    const char *data = m_file.constData();
    const QByteArray blankLine = Eols[m_eol].toByteArray() + Eols[m_eol].toByteArray();
    qsizetype pos = 0;
    qint32 previous = -1;
    for (qint32 i = m_first; i >= 0;) {
        Line &line = m_lines[size_t(i)];
        const qint32 next = line.next;
        if (line.separator && QByteArrayView(data, pos).endsWith(blankLine)) {
            // Left out by joined(): unlinked. A header always follows, so it is not the last.
            (previous < 0 ? m_first : m_lines[size_t(previous)].next) = next;
            i = next;
            continue;
        }
        bool respan = line.added;
        line.start = pos;
        line.added = line.newKey = line.separator = false;
        pos += line.size + Eols[line.eol].size();
        // A last line "x\r" that got a line end reads back as "x" with "\r\n".
        if (line.eol == 1 && line.size > 0 && data[line.start + line.size - 1] == '\r') {
            --line.size;
            line.eol = 2;
            respan = true;
        }
        if (respan && line.group >= 0)
            parseKeyLine(line);
        previous = i;
        i = next;
    }
    Q_ASSERT(pos == m_file.size());
    m_added = QByteArray();
    m_groupAppended = false;
    const qsizetype firstEol = indexOf(m_file, '\n', 0, m_file.size());
    m_eol = firstEol > 0 && data[firstEol - 1] == '\r' ? 2 : 1;
}
