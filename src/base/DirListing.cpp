// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/DirListing.h"

#include "base/CodeUnitSort.h"
#include "base/FolderReader.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// UTF-8 orders by code points, UTF-16 puts U+E000..U+FFFF (lead bytes 0xEE, 0xEF) after the
// surrogate pairs of everything above U+FFFF (lead bytes 0xF0..0xF4). Continuation bytes never
// take these values, so the remap only ever applies to lead bytes.
int codeUnitRank(unsigned char c)
{
    // 0xEE becomes 0x10E, above every byte value, hence the int. CodeUnitSort's one-byte remap
    // must keep the same order, or neighboursOf() and list() would disagree.
    return c == 0xEE || c == 0xEF ? c + 0x20 : c;
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

namespace DirListingDetail {
// Returns room for n more items, not yet filled in, or null with the array unchanged. Growing may
// move the block, so earlier pointers into it end here.
template <typename T> T *GrowArray<T>::extend(std::size_t n)
{
    if (size + n > capacity) {
        // Doubling keeps the number of moves low: 1024 items at first, then 2048, or exactly what
        // is needed when that is more.
        const std::size_t wanted = std::max(size + n, capacity ? capacity * 2 : 1024);
        T *grown = static_cast<T *>(std::realloc(data, wanted * sizeof(T)));
        if (!grown)
            return nullptr;
        data = grown;
        capacity = wanted;
    }
    T *room = data + size;
    size += n;
    return room;
}

template <typename T> bool GrowArray<T>::append(const T *values, std::size_t n)
{
    T *room = extend(n);
    if (room)
        std::memcpy(room, values, n * sizeof(T));
    return room != nullptr;
}

template <typename T> void GrowArray<T>::shrink()
{
    // An empty array keeps its block, since realloc to zero bytes may free it and return null.
    if (size == capacity || size == 0)
        return;
    if (T *shrunk = static_cast<T *>(std::realloc(data, size * sizeof(T)))) {
        data = shrunk;
        capacity = size;
    }
}

template <typename T> void GrowArray<T>::reset()
{
    std::free(data);
    data = nullptr;
    size = capacity = 0;
}

// The bodies above are visible in this file only, so each element type used elsewhere needs its
// line here.
template class GrowArray<char>;
template class GrowArray<std::uint32_t>;
template class GrowArray<SortKey>;
} // namespace DirListingDetail

using DirListingDetail::GrowArray;

bool codeUnitLess(const char *a, const char *b)
{
    auto p = reinterpret_cast<const unsigned char *>(a);
    auto q = reinterpret_cast<const unsigned char *>(b);
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    // A name that ends first has rank 0 and comes before its longer neighbour; equal names give
    // false. U+1F600 (0xF0) comes before U+FF01 (0xEF, ranked 0x10F), as in UTF-16.
    return codeUnitRank(*p) < codeUnitRank(*q);
}

DirListing::Kind DirListing::kindOf(int dirFd, const char *entryName, unsigned char dType)
{
    struct stat st;
    switch (dType) {
    case DT_DIR:
        return Kind::Folder;
    case DT_REG:
        return Kind::File;
    case DT_LNK:
        // Follows the link, so it counts as what it points to; a dangling one is skipped.
        if (::fstatat(dirFd, entryName, &st, 0) != 0)
            return Kind::Skip;
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        return S_ISREG(st.st_mode) ? Kind::File : Kind::Skip;
    case DT_UNKNOWN:
        if (::fstatat(dirFd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::Skip;
        // Goes round once more at most, because the DT_LNK case never calls back.
        if (S_ISLNK(st.st_mode))
            return kindOf(dirFd, entryName, DT_LNK);
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        return S_ISREG(st.st_mode) ? Kind::File : Kind::Skip;
    default:
        return Kind::Skip;
    }
}

DirListing::Result DirListing::list(const QByteArray &path, const NamePatterns &patterns,
                                    bool foldersOnly)
{
    clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        // Opening fails alike for a file, a missing path and a folder without read permission;
        // this tells the last one apart.
        const bool folder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder ? Result::Unreadable : Result::NotAFolder;
    }
    Keys folderKeys;
    Keys fileKeys;
    readEntries(fd, patterns, foldersOnly, folderKeys, fileKeys);
    ::close(fd);
    keepInOrder(folderKeys, fileKeys);
    return Result::Listed;
}

void DirListing::readEntries(int fd, const NamePatterns &patterns, bool foldersOnly,
                             Keys &folderKeys, Keys &fileKeys)
{
    const bool anyFile = !foldersOnly && !patterns.isEmpty();
    FolderReader reader(fd);
    while (const dirent64 *entry = reader.next()) {
        const char *entryName = entry->d_name;
        if (isDotEntry(entryName))
            continue;
        // Only links and entries of unknown type are looked up.
        const Kind kind = kindOf(fd, entryName, entry->d_type);
        if (kind == Kind::Skip)
            continue;
        const std::size_t length = std::strlen(entryName);
        if (kind == Kind::File && (!anyFile || !patterns.matches(entryName, length)))
            continue;
        // Offsets are 32 bits; a folder never holds names anywhere near 4 GB.
        if (names.size + length + 1 > UINT32_MAX)
            break;
        const auto at = std::uint32_t(names.size);
        Keys &keys = kind == Kind::Folder ? folderKeys : fileKeys;
        SortKey *keyed = keys.extend(1);
        // A key without its name must not stay: when the name finds no memory, its key is taken
        // back and reading ends with the entries so far.
        if (!keyed || !names.append(entryName, length + 1)) {
            if (keyed)
                keys.size -= 1;
            break;
        }
        // Made now, while the name is still in the cache.
        keyed->at = at;
        // names.data is read afresh because append may have moved the block, which is also why
        // keys hold offsets. The length counts the NUL: "a.mp3" offers 6 bytes.
        keyed->key = CodeUnitSort::keyOf(names.data + at, length + 1);
    }
}

void DirListing::keepInOrder(Keys &folderKeys, Keys &fileKeys)
{
    // Must come before the sorter is made, which keeps the block's address.
    names.shrink();
    folders = int(folderKeys.size);
    CodeUnitSort sorter(names.data, names.size);
    sorter.sort(folderKeys.data, folderKeys.size);
    sorter.sort(fileKeys.data, fileKeys.size);
    const std::size_t entries = folderKeys.size + fileKeys.size;
    // Room for both groups is taken at once, so the pointer stays good through both loops. With 2
    // folders and 3 files, offsets 0 and 1 are folders, 2 to 4 files.
    std::uint32_t *at = entries ? offsets.extend(entries) : nullptr;
    if (!at) {
        clear();
        return;
    }
    for (std::size_t i = 0; i < folderKeys.size; ++i)
        *at++ = folderKeys.data[i].at;
    // Each group's keys go once its offsets are out, so that the peak stays near one set of keys.
    folderKeys.reset();
    for (std::size_t i = 0; i < fileKeys.size; ++i)
        *at++ = fileKeys.data[i].at;
    offsets.shrink();
}

void DirListing::clear()
{
    names.reset();
    offsets.reset();
    folders = 0;
}

int DirListing::indexOf(const QByteArray &entryName) const
{
    // A plain search from the front: folders and files are sorted separately, so the whole is not
    // one ordered run.
    for (int i = 0; i < size(); ++i) {
        if (entryName == name(i))
            return i;
    }
    return -1;
}

// Finds the files just before and after name in one pass, without a sorted list: it keeps the
// greatest smaller name and the least greater one. With "b" played and d, a, c read, next is d,
// then c, and previous is a.
DirListing::Neighbours DirListing::neighboursOf(const QByteArray &folder, const QString &patterns,
                                                const QByteArray &name)
{
    Neighbours around;
    const NamePatterns filter(patterns);
    DIR *dir = filter.isEmpty() ? nullptr : ::opendir(folder.constData());
    if (!dir)
        return around;
    // This descriptor belongs to dir and is closed with it.
    const int fd = ::dirfd(dir);
    const char *played = name.constData();
    while (const dirent *entry = ::readdir(dir)) {
        const char *entryName = entry->d_name;
        if (isDotEntry(entryName) || kindOf(fd, entryName, entry->d_type) != Kind::File ||
            !filter.matches(entryName, std::strlen(entryName)))
            continue;
        if (codeUnitLess(entryName, played)) {
            // Empty means none met yet, as no entry has an empty name.
            if (around.previous.isEmpty() || codeUnitLess(around.previous.constData(), entryName))
                around.previous = entryName;
        } else if (codeUnitLess(played, entryName)) {
            if (around.next.isEmpty() || codeUnitLess(entryName, around.next.constData()))
                around.next = entryName;
        } else {
            // Neither name is less, so they are the same bytes. The neighbours are found even when
            // the played file is gone; only this flag differs.
            around.found = true;
        }
    }
    ::closedir(dir);
    return around;
}
