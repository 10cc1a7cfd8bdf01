// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZCONFIGLINES_H
#define ZCONFIGLINES_H

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <cstdint>
#include <vector>

// The lines of one INI file, as ZConfig reads and edits them.
//
// Every line keeps its own bytes: a span of the file as read, or of the bytes added since. A key
// line inside a group also knows where its key and its value lie, and an index finds the line
// of the key in force from its group and key in constant time. Edits change one line in place
// or link a new line in after another, so writing the file back is joining the lines in order.
//
// Names are compared as UTF-8 after decoding: a name with invalid UTF-8 in the file is found
// under the text it decodes to (each bad sequence one U+FFFD). The parsing rules are ZConfig's;
// see ZConfig.h. The content must be below 2 GiB.
class ZConfigLines
{
public:
    // Splits content, which has no byte order mark, into lines and indexes the key lines of the
    // groups.
    explicit ZConfigLines(const QByteArray &content = QByteArray());

    // The line of the key in force in group, or -1. Both are UTF-8.
    int find(QByteArrayView group, QByteArrayView key) const;
    // The value of a key line that find() gave, blanks around it left out.
    QByteArrayView value(int line) const;
    // Puts value in place of the value of a key line that find() gave; the rest of the line
    // stays as it is, except that "key =" becomes "key = value". A line that add() made is
    // written again as add() writes it.
    void setValue(int line, QByteArrayView value);
    // Adds "key = value" to a group that has no such key: after the last key line of the group
    // (its last section's header when it has none), or under a new header at the end.
    void add(QByteArrayView group, QByteArrayView key, QByteArrayView value);

    // prefix, then all lines in order, each with its line end.
    QByteArray joined(QByteArrayView prefix = {}) const;
    // Takes content, which joined() has just given (without the prefix), as the file read:
    // afterwards the lines are what reading content would give, without parsing it again.
    void rebase(const QByteArray &content);

    // UTF-8 to text as the file is read: each bad sequence one U+FFFD, and a U+FEFF at the
    // start kept (QString::fromUtf8 would drop it, and the name would not read back).
    static QString toText(QByteArrayView utf8);

private:
    struct Line
    {
        qint64 start = 0;  // in m_file, or in m_added when added is set
        qint32 size = 0;   // without the line end
        qint32 next = -1;  // the line after this one; -1 for the last
        qint32 group = -1; // a key line in a group: the group's number; -1 for any other line
        qint32 keyStart = 0;
        qint32 keyEnd = 0;
        qint32 valueStart = 0;
        qint32 valueEnd = 0;
        quint8 eol = 0; // an index into the line ends: none, "\n", "\r\n"
        bool added = false;
        bool newKey = false;    // a key line add() made, rewritten whole by setValue()
        bool separator = false; // a blank line left out when the lines above end in one
    };

    QByteArrayView text(const Line &line) const;
    QByteArrayView keyOf(int line) const;
    bool parseLine(int index, int &group);
    void parseKeyLine(Line &line) const;
    int groupNumber(QByteArrayView name, bool create);
    int newLine(const QByteArray &bytes);
    void setNewKeyLine(Line &line, QByteArrayView key, QByteArrayView value);
    void linkAfter(int at, int line);
    void appendGroup(QByteArrayView name);

    // The key index: open addressing over line numbers, with the hash of each beside it.
    struct Slot
    {
        qint32 line = -1;
        quint32 hash = 0;
    };
    static quint32 hashOf(int group, QByteArrayView key);
    qsizetype slotOf(int group, QByteArrayView key, quint32 hash) const;
    void indexLine(int line);
    void indexLine(int line, quint32 hash);
    class IndexQueue;
    void growIndex();

    QByteArray m_file;  // the content as read
    QByteArray m_added; // the bytes of lines edited or added since
    std::vector<Line> m_lines;
    std::vector<Slot> m_slots; // a power of two in size, at most 7/10 used
    qsizetype m_used = 0;
    QHash<qint32, QByteArray> m_decodedKeys;  // key lines whose key is not valid UTF-8
    QHash<QByteArray, qint32> m_groupNumbers; // by the name as decoded
    std::vector<qint32> m_groupLast;          // by group: the line new keys go after
    qint32 m_first = -1;
    qint32 m_last = -1;
    bool m_groupAppended = false;
    quint8 m_eol = 1; // the file's own line end, for lines added
};

#endif // ZCONFIGLINES_H
