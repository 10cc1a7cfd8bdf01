// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZCONFIG_H
#define ZCONFIG_H

#include "core/ZConfigLines.h"

#include <QString>

// Reads and writes one INI file: "[Group]" headers and "key = value" lines in UTF-8.
//
// Reading: comments (lines starting with '#' or ';'), blank lines and malformed lines are
// ignored. Whitespace around keys and values is trimmed; the rest of a value is kept whole,
// commas, quotes, '=' and a trailing "# text" included. Groups and keys are case-sensitive.
// When a key occurs more than once in a group, the last one wins; a group that occurs more than
// once is one group. Keys before the first header, and keys after a broken header such as
// "[Main" (up to the next good header), belong to no group and cannot be read. A UTF-8 byte
// order mark and CRLF line ends are understood and kept.
//
// Writing: writeEntry() takes effect in this object at once. flush() then changes only the line
// of the entry in force (or adds the key after the last entry of its group, or the group at the
// end of the file) and replaces the file atomically, keeping every other byte as it was.
//
// A missing file, or anything that is not a readable regular file, reads as empty. A file that
// is there but cannot be read is never overwritten. When the file cannot be written, the written
// values stay in force in this object, flush() returns false and the file is left as it was.
class ZConfig
{
public:
    // create writes an empty file at once when none is there; without it, a missing file is
    // created by the first flush() that has changes.
    explicit ZConfig(const QString &path, bool create = false);
    ~ZConfig();

    ZConfig(const ZConfig &) = delete;
    ZConfig &operator=(const ZConfig &) = delete;

    // The stored value, or defaultValue when the key is not there. A key that is there with an
    // empty value gives an empty string.
    QString readEntry(const QString &group, const QString &key,
                      const QString &defaultValue = QString()) const;
    // true/false, 1/0, yes/no, on/off in any letter case; the default for anything else.
    bool readBoolEntry(const QString &group, const QString &key, bool defaultValue) const;

    // Line breaks in value become blanks and surrounding whitespace is dropped, so that what is
    // kept here is what the file gives back. A group or key that could not be read back (empty,
    // with a line break, a key with '=' or starting with '#', ';' or '[', a group with ']') is
    // refused with a warning, as is one that is not valid text (a lone surrogate).
    void writeEntry(const QString &group, const QString &key, const QString &value);
    // Written as "true" or "false".
    void writeEntry(const QString &group, const QString &key, bool value);

    // Writes pending changes; true when there were none or the file was replaced.
    bool flush();

    QString path() const { return m_path; }

private:
    QString m_path;
    bool m_bom = false;
    bool m_canWrite = true; // false when a file is there that could not be read
    bool m_changed = false; // written to since the last flush
    ZConfigLines m_lines;   // the file after its byte order mark, with every change made
};

#endif // ZCONFIG_H
