// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/KeyDocs.h"

#include "base/KeyMap.h"

#include <vector>

namespace {

// The descriptions that begin the lines of the list, in the table's order.
std::vector<KeyMap::Description> descriptions(KeyDocs::Keys keys)
{
    // Comparing the two flags for equality puts each row in one list or the other, never in both.
    const bool desktopOnly = keys == KeyDocs::Keys::DesktopOnly;
    std::vector<KeyMap::Description> texts;
    for (const KeyMap::Key &row : KeyMap::all()) {
        // A row with null keys is skipped, as its key is named on an earlier line: Digit2 adds
        // nothing, being told under "1 / 2".
        if (row.desktopOnly == desktopOnly && row.text.keys)
            texts.push_back(row.text);
    }
    return texts;
}

QByteArray helpLine(const KeyMap::Description &text)
{
    const QByteArray indent(KeyDocs::WordsColumn, ' ');
    QByteArray line = "  " + QByteArray(text.keys);
    // "Left / Right" makes 14 characters with the indent and gets 6 blanks; "Toggle Media
    // Play/Pause" makes 25, so its words start on the next line.
    if (line.size() + 2 > KeyDocs::WordsColumn)
        line += '\n' + indent;
    else
        line += QByteArray(KeyDocs::WordsColumn - line.size(), ' ');
    return line + QByteArray(text.help).replace("\n", '\n' + indent) + '\n';
}

QByteArray manualEntry(const KeyMap::Description &text)
{
    QByteArray keys(text.keys);
    // roff takes a blank as the end of an argument.
    if (keys.contains(' '))
        keys = '"' + keys + '"';
    // The words go in as they are, so escapes and macro lines such as .BR must already be in the
    // table.
    return ".TP\n.B " + keys + '\n' + text.manual + '\n';
}

} // namespace

QByteArray KeyDocs::helpLines(Keys keys)
{
    QByteArray lines;
    for (const KeyMap::Description &text : descriptions(keys))
        lines += helpLine(text);
    return lines;
}

QByteArray KeyDocs::manualEntries(Keys keys)
{
    QByteArray entries;
    for (const KeyMap::Description &text : descriptions(keys))
        entries += manualEntry(text);
    return entries;
}
