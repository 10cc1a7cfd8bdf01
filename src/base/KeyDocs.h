// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KEYDOCS_H
#define KEYDOCS_H

#include <QByteArray>

// The key lists of --help and of the manual page, made from the key map's descriptions
// (KeyMap::Description): a line for each row that has one, in the table's order, naming the
// rows after it that share its words.
namespace KeyDocs {

// The keys of one list: those that act in both modes, or the desktop's own.
enum class Keys { BothModes, DesktopOnly };

// --help's lines: two blanks in, the key column, then the words WordsColumn characters in; on
// the line below where the key column leaves no two blanks before them.
QByteArray helpLines(Keys keys);
inline constexpr int WordsColumn = 20;

// The manual page's entries: for each line, ".TP", the key column in bold, then the words.
QByteArray manualEntries(Keys keys);

} // namespace KeyDocs

#endif // KEYDOCS_H
