// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DIRLISTING_H
#define DIRLISTING_H

#include "base/CodeUnitSort.h"
#include "base/NamePatterns.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace DirListingDetail {
// A growing array of plain values kept with realloc, so that a large one grows in place
// (mremap) instead of being copied beside itself.
template <typename T> class GrowArray final
{
public:
    GrowArray() = default;
    ~GrowArray() { std::free(data); }
    GrowArray(const GrowArray &) = delete;
    GrowArray &operator=(const GrowArray &) = delete;

    // False when memory runs out; the array is then unchanged.
    bool append(const T *values, std::size_t n);
    // Room for n more values at the end, counted in size and left uninitialised; nullptr
    // when memory runs out.
    T *extend(std::size_t n);
    // Gives the unused capacity back.
    void shrink();
    // Frees everything.
    void reset();

    T *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};
} // namespace DirListingDetail

// True when a sorts before b in the order of their UTF-16 code units (upper-case ASCII before
// lower case), for NUL-terminated UTF-8 names. Bytes that are not UTF-8 still give one total
// order.
bool codeUnitLess(const char *a, const char *b);

// One folder's entries as bytes: one block of NUL-terminated names and an offset per entry,
// folders first, then the files, each group in code-unit order. Names need not be UTF-8.
class DirListing final
{
public:
    enum class Kind { Skip, Folder, File };
    enum class Result { Listed, Unreadable, NotAFolder };

    // Reads folder path: every sub-folder (hidden ones too, "." and ".." left out) and, unless
    // foldersOnly, every file whose name the patterns match. The previous contents go first.
    // Unreadable: path is a folder that cannot be read; NotAFolder: it is not a folder at all.
    // Either leaves the listing empty.
    Result list(const QByteArray &path, const NamePatterns &patterns, bool foldersOnly);
    // Empties the listing and gives its memory back.
    void clear();

    int size() const { return int(offsets.size); }
    int folderCount() const { return folders; }
    // The NUL-terminated name of entry i, valid until the next list() or clear().
    const char *name(int i) const { return names.data + offsets.data[i]; }
    QByteArray nameBytes(int i) const { return QByteArray(name(i)); }
    // The first entry whose name is exactly these bytes, or -1.
    int indexOf(const QByteArray &entryName) const;

    // How an entry of the open folder dirFd is listed, from its readdir type: folders and
    // links to folders as folders, regular files and links to them as files; devices, pipes,
    // sockets, links to them and broken links not at all. An unknown type is looked up; a
    // link is followed.
    static Kind kindOf(int dirFd, const char *entryName, unsigned char dType);

    // The files on either side of one file in a folder's list.
    struct Neighbours
    {
        bool found = false;  // the file itself is in the list
        QByteArray previous; // the name of the file before it, empty when none
        QByteArray next;     // the name of the file after it, empty when none
    };
    // The neighbours of the file called name (a bare name) among the files that folder's list
    // would show under patterns, in list order. One pass over the folder that keeps nothing but
    // the two names; nothing found when the folder cannot be read.
    static Neighbours neighboursOf(const QByteArray &folder, const QString &patterns,
                                   const QByteArray &name);

private:
    using Keys = DirListingDetail::GrowArray<SortKey>;
    // Reads the open folder fd's entries that list() keeps: their names into names, a key for
    // each into folderKeys or fileKeys.
    void readEntries(int fd, const NamePatterns &patterns, bool foldersOnly, Keys &folderKeys,
                     Keys &fileKeys);
    // Sorts both groups and lays their offsets out, folders first.
    void keepInOrder(Keys &folderKeys, Keys &fileKeys);

    DirListingDetail::GrowArray<char> names;
    DirListingDetail::GrowArray<std::uint32_t> offsets;
    int folders = 0;
};

#endif // DIRLISTING_H
