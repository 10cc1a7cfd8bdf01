// SPDX-License-Identifier: GPL-2.0-or-later
#include "DirListing.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isPlainAscii(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?' || c == '[' || c == '\\')
            return false;
    }
    return true;
}

// UTF-8 orders by code points, UTF-16 puts U+E000..U+FFFF (lead bytes 0xEE, 0xEF) after the
// surrogate pairs of everything above U+FFFF (lead bytes 0xF0..0xF4). Continuation bytes never
// take these values, so the remap only ever applies to lead bytes.
int codeUnitRank(unsigned char c)
{
    return c == 0xEE || c == 0xEF ? c + 0x20 : c;
}

// The same order in one byte: 0xEE and 0xEF go after everything else.
unsigned char codeUnitByte(unsigned char c)
{
    if (c < 0xEE)
        return c;
    return static_cast<unsigned char>(c >= 0xF0 ? c - 2 : c + 0x10);
}

struct Keyed
{
    std::uint64_t key; // the name's next 8 bytes in code-unit order, zeros past its end
    std::uint32_t at;
};

std::uint64_t keyAt(const char *text)
{
    std::uint64_t key = 0;
    int i = 0;
    for (; i < 8 && text[i]; ++i)
        key = key << 8 | codeUnitByte(static_cast<unsigned char>(text[i]));
    // A name that ends here has no bytes left: shifting by all 64 bits would be undefined.
    return i == 0 ? 0 : key << (8 * (8 - i));
}

// A radix sort by 8 bytes at a time: each pass sorts in-cache keys, and only names that agree
// in all 8 bytes are looked at again, so the names block is not hit at random by every
// comparison of a large folder.
void sortKeyed(const char *base, Keyed *from, Keyed *to, std::size_t depth)
{
    // The names of a deeper pass lie anywhere in the block: ask for them ahead of use.
    constexpr std::ptrdiff_t Ahead = 16;
    for (Keyed *k = from; k != to; ++k) {
        if (to - k > Ahead)
            __builtin_prefetch(base + k[Ahead].at + depth);
        k->key = keyAt(base + k->at + depth);
    }
    std::sort(from, to, [](const Keyed &x, const Keyed &y) { return x.key < y.key; });
    for (Keyed *run = from; run != to;) {
        Keyed *end = run + 1;
        while (end != to && end->key == run->key)
            ++end;
        // A last byte of 0 means the names end here: they are the same.
        if (end - run > 1 && (run->key & 0xFF) != 0)
            sortKeyed(base, run, end, depth + 8);
        run = end;
    }
}

void sortByCodeUnits(const char *base, std::uint32_t *offsets, std::size_t n)
{
    std::vector<Keyed> keyed(n);
    for (std::size_t i = 0; i < n; ++i)
        keyed[i].at = offsets[i];
    sortKeyed(base, keyed.data(), keyed.data() + n, 0);
    for (std::size_t i = 0; i < n; ++i)
        offsets[i] = keyed[i].at;
}

// The runs of text between blanks and tabs. By hand: a regular expression here would bring the
// whole expression engine into the process for one split.
QStringList splitOnBlanks(const QString &text)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\t'))
            continue;
        if (i > start)
            parts += text.mid(start, i - start);
        start = i + 1;
    }
    return parts;
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

namespace DirListingDetail {
template <typename T> bool GrowArray<T>::append(const T *values, std::size_t n)
{
    if (size + n > capacity) {
        const std::size_t wanted = std::max(size + n, capacity ? capacity * 2 : 1024);
        T *grown = static_cast<T *>(std::realloc(data, wanted * sizeof(T)));
        if (!grown)
            return false;
        data = grown;
        capacity = wanted;
    }
    std::memcpy(data + size, values, n * sizeof(T));
    size += n;
    return true;
}

template <typename T> void GrowArray<T>::shrink()
{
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

template class GrowArray<char>;
template class GrowArray<std::uint32_t>;
} // namespace DirListingDetail

using DirListingDetail::GrowArray;

NamePatterns::NamePatterns(const QString &patterns)
{
    for (const QString &pattern : splitOnBlanks(patterns)) {
        const std::string bytes = pattern.toStdString();
        const std::string rest = bytes.substr(1);
        if (bytes[0] == '*' && isPlainAscii(rest)) {
            std::string lower = rest;
            std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
            suffixes.insert(lower);
            if (std::find(suffixLengths.begin(), suffixLengths.end(), lower.size()) ==
                suffixLengths.end())
                suffixLengths.push_back(lower.size());
        } else {
            wildcards.push_back(bytes);
        }
    }
}

bool NamePatterns::matches(const char *name, std::size_t length) const
{
    char tail[64];
    std::string key;
    for (const std::size_t n : suffixLengths) {
        if (n > length)
            continue;
        const char *from = name + length - n;
        if (n <= sizeof tail) {
            std::transform(from, from + n, tail, asciiLower);
            key.assign(tail, n);
        } else {
            key.assign(from, n);
            std::transform(key.begin(), key.end(), key.begin(), asciiLower);
        }
        if (suffixes.count(key))
            return true;
    }
    for (const std::string &pattern : wildcards) {
        if (::fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

bool codeUnitLess(const char *a, const char *b)
{
    auto p = reinterpret_cast<const unsigned char *>(a);
    auto q = reinterpret_cast<const unsigned char *>(b);
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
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
        if (::fstatat(dirFd, entryName, &st, 0) != 0)
            return Kind::Skip;
        if (S_ISDIR(st.st_mode))
            return Kind::Folder;
        return S_ISREG(st.st_mode) ? Kind::File : Kind::Skip;
    case DT_UNKNOWN:
        if (::fstatat(dirFd, entryName, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::Skip;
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
    DIR *dir = ::opendir(path.constData());
    if (!dir) {
        struct stat st;
        const bool folder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder ? Result::Unreadable : Result::NotAFolder;
    }
    const int fd = ::dirfd(dir);
    GrowArray<std::uint32_t> fileAt;
    const bool anyFile = !foldersOnly && !patterns.isEmpty();
    while (const dirent *entry = ::readdir(dir)) {
        const char *entryName = entry->d_name;
        if (isDotEntry(entryName))
            continue;
        const std::size_t length = std::strlen(entryName);
        // Only links and entries of unknown type are looked up.
        const Kind kind = kindOf(fd, entryName, entry->d_type);
        if (kind == Kind::Skip)
            continue;
        if (kind == Kind::File && (!anyFile || !patterns.matches(entryName, length)))
            continue;
        // Offsets are 32 bits; a folder never holds names anywhere near 4 GB.
        if (names.size + length + 1 > UINT32_MAX)
            break;
        const auto at = std::uint32_t(names.size);
        if (!(kind == Kind::Folder ? offsets : fileAt).append(&at, 1))
            break;
        if (!names.append(entryName, length + 1)) {
            (kind == Kind::Folder ? offsets : fileAt).size -= 1;
            break;
        }
    }
    ::closedir(dir);

    names.shrink();
    folders = int(offsets.size);
    sortByCodeUnits(names.data, offsets.data, offsets.size);
    sortByCodeUnits(names.data, fileAt.data, fileAt.size);
    if (fileAt.size && !offsets.append(fileAt.data, fileAt.size))
        clear();
    offsets.shrink();
    return Result::Listed;
}

void DirListing::clear()
{
    names.reset();
    offsets.reset();
    folders = 0;
}

int DirListing::indexOf(const QByteArray &entryName) const
{
    for (int i = 0; i < size(); ++i) {
        if (entryName == name(i))
            return i;
    }
    return -1;
}

DirListing::Neighbours DirListing::neighboursOf(const QByteArray &folder, const QString &patterns,
                                                const QByteArray &name)
{
    Neighbours around;
    const NamePatterns filter(patterns);
    DIR *dir = filter.isEmpty() ? nullptr : ::opendir(folder.constData());
    if (!dir)
        return around;
    const int fd = ::dirfd(dir);
    const char *played = name.constData();
    while (const dirent *entry = ::readdir(dir)) {
        const char *entryName = entry->d_name;
        if (isDotEntry(entryName) || kindOf(fd, entryName, entry->d_type) != Kind::File ||
            !filter.matches(entryName, std::strlen(entryName)))
            continue;
        if (codeUnitLess(entryName, played)) {
            if (around.previous.isEmpty() || codeUnitLess(around.previous.constData(), entryName))
                around.previous = entryName;
        } else if (codeUnitLess(played, entryName)) {
            if (around.next.isEmpty() || codeUnitLess(entryName, around.next.constData()))
                around.next = entryName;
        } else {
            around.found = true;
        }
    }
    ::closedir(dir);
    return around;
}
