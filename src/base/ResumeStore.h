// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RESUMESTORE_H
#define RESUMESTORE_H

#include <QByteArray>
#include <QList>

#include <optional>

// Where the user stopped each file part-way, so that its next start goes on from there. The
// positions live in one file, "positions", in a folder of the user's state (defaultFolder()).
// A file is known by its absolute path as bytes, as the file system has it: any name works,
// whatever its encoding. A path that is not absolute is never kept.
//
// The file holds the line Header, then one line per file, the least recently stopped first:
// the position in seconds, a blank, and the path with every byte but letters, digits, "-._~"
// and "/" written as %XX. A file that is not exactly that (a foreign or damaged one, one over
// MaxFileBytes, one that cannot be read, no regular file) counts as holding nothing: every
// file then plays from the start, and the next save() replaces it with a good one. The first
// trouble a store meets costs one debug line; it says nothing of later ones.
class ResumeStore final
{
public:
    static constexpr char Header[] = "telvessa-positions 1";
    static constexpr char FileName[] = "positions";
    static constexpr int MaxEntries = 1000;        // beyond it, the least recently stopped goes
    static constexpr double ForgottenBefore = 10;  // seconds: a stop this early starts over
    static constexpr double ForgottenAtEnd = 0.05; // a stop in this last share of the length
    static constexpr qsizetype MaxFileBytes = 1024 * 1024; // no more is ever read

    // folder holds the file and is made (0700) by save() when missing; an empty folder keeps
    // nothing. The file is read here, once.
    explicit ResumeStore(const QByteArray &folder);

    // $XDG_STATE_HOME/telvessa when XDG_STATE_HOME is an absolute path, else
    // $HOME/.local/state/telvessa when HOME is one; else empty.
    static QByteArray defaultFolder();

    // Where path was left, in seconds; nothing when it should start from the beginning.
    std::optional<double> positionOf(const QByteArray &path) const;

    // A run of path stopped at position (seconds) of length, when the length is known. The
    // position is kept as the most recent one, unless it lies within the first ForgottenBefore
    // seconds or the last ForgottenAtEnd of the length: then path starts over next time.
    void stopped(const QByteArray &path, double position, std::optional<double> length);
    // path played to its end: it starts over next time.
    void playedToEnd(const QByteArray &path);

    // Writes the changes since the last save over the file as it is on disk now, so that
    // another instance's saves in between are kept; the file is replaced atomically. True when
    // the file holds this store's positions (also when nothing needed writing).
    bool save();

private:
    struct Entry
    {
        QByteArray path;
        double position = 0;
    };
    // One stop or end: position is empty when the file starts over.
    struct Change
    {
        QByteArray path;
        std::optional<double> position;
    };

    // Forgets change's path, then keeps its position as the most recent one if it has one.
    static void apply(QList<Entry> &entries, const Change &change);
    void change(const Change &change);
    std::optional<QList<Entry>> readFile();
    bool writeFile(const QList<Entry> &entries);
    void complain(const char *what, const QByteArray &path, int error);

    QByteArray m_folder;
    QByteArray m_file;
    QList<Entry> m_entries;  // oldest first
    QList<Change> m_changes; // since the last save, in their order
    bool m_replace = false;  // the file on disk is no good one
    bool m_complained = false;
};

#endif // RESUMESTORE_H
