// SPDX-License-Identifier: GPL-2.0-or-later
// The floor of a folder listing, done as cheaply as we know how: the entries read in large
// batches (getdents64), the type from the entry itself (a stat only where it is unknown or a
// link), the names packed into one block, a suffix test on a number, and a radix sort on the
// names' next 8 bytes at a time in plain byte order.
#ifndef BENCH_LISTER_H
#define BENCH_LISTER_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

// The blank-separated patterns of the Audio and Video keys of a settings file's text.
inline std::vector<std::string> iniPatterns(const std::string &ini)
{
    std::vector<std::string> out;
    std::istringstream lines(ini);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        if (key != "Audio" && key != "Video")
            continue;
        std::istringstream words(line.substr(eq + 1));
        std::string w;
        while (words >> w)
            out.push_back(w);
    }
    return out;
}

// Name patterns ignoring letter case: "*" + up to 8 plain ASCII bytes is a lookup of the
// name's lower-cased tail, packed into one number, in a sorted table per length; any other
// pattern goes through fnmatch.
class Suffixes
{
public:
    explicit Suffixes(const std::vector<std::string> &patterns)
    {
        for (const std::string &p : patterns) {
            const size_t n = p.size() - 1;
            if (p.size() > 1 && p[0] == '*' && n <= 8 &&
                p.find_first_of("*?[\\", 1) == std::string::npos) {
                m_byLength[n].push_back(pack(p.c_str() + 1, n));
                if (std::find(m_lengths.begin(), m_lengths.end(), n) == m_lengths.end())
                    m_lengths.push_back(n);
            } else {
                m_others.push_back(p);
            }
        }
        for (auto &table : m_byLength)
            std::sort(table.begin(), table.end());
    }

    bool matches(const char *name, size_t length) const
    {
        for (const size_t n : m_lengths) {
            if (n <= length && std::binary_search(m_byLength[n].begin(), m_byLength[n].end(),
                                                  pack(name + length - n, n)))
                return true;
        }
        for (const std::string &p : m_others) {
            if (::fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0)
                return true;
        }
        return false;
    }

private:
    static std::uint64_t pack(const char *text, size_t n)
    {
        std::uint64_t key = 0;
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            key = key << 8 | (c >= 'A' && c <= 'Z' ? c | 0x20 : c);
        }
        return key;
    }

    std::vector<std::uint64_t> m_byLength[9];
    std::vector<size_t> m_lengths;
    std::vector<std::string> m_others;
};

// A folder listed as the browser lists it: its sub-folders and the files that the patterns
// match, each group sorted, all names in one block.
class FloorListing
{
public:
    FloorListing() = default;
    ~FloorListing() { std::free(m_names); }
    FloorListing(FloorListing &&other) noexcept { swap(other); }
    FloorListing &operator=(FloorListing &&other) noexcept
    {
        swap(other);
        return *this;
    }

    // Returns false when the folder cannot be read.
    bool list(const std::string &dir, const Suffixes &patterns)
    {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::vector<char> batch(1 << 20);
        for (;;) {
            const ssize_t got = ::getdents64(fd, batch.data(), batch.size());
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const dirent64 *>(batch.data() + at);
                at += e->d_reclen;
                add(fd, e->d_name, e->d_type, patterns);
            }
        }
        ::close(fd);
        sort(m_folders);
        sort(m_files);
        return true;
    }

    size_t folders() const { return m_folders.size(); }
    size_t files() const { return m_files.size(); }
    size_t size() const { return folders() + files(); }
    const char *file(size_t i) const { return m_names + m_files[i]; }
    // Entry i of the list: the folders, then the files.
    const char *entry(size_t i) const
    {
        return i < folders() ? m_names + m_folders[i] : file(i - folders());
    }

private:
    struct Keyed
    {
        std::uint64_t key;
        std::uint32_t at;
    };

    void swap(FloorListing &other) noexcept
    {
        std::swap(m_names, other.m_names);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        m_folders.swap(other.m_folders);
        m_files.swap(other.m_files);
    }

    void add(int fd, const char *name, unsigned char type, const Suffixes &patterns)
    {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (::fstatat(fd, name, &st, 0) != 0)
                return;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type != DT_DIR && type != DT_REG)
            return;
        const size_t length = std::strlen(name);
        if (type == DT_REG && !patterns.matches(name, length))
            return;
        if (m_size + length + 1 > m_capacity) {
            // realloc grows a large block in place (mremap) rather than copying it.
            m_capacity = std::max(2 * m_capacity, size_t(1) << 16);
            m_names = static_cast<char *>(std::realloc(m_names, m_capacity));
            if (!m_names)
                std::abort();
        }
        (type == DT_DIR ? m_folders : m_files).push_back(std::uint32_t(m_size));
        std::memcpy(m_names + m_size, name, length + 1);
        m_size += length + 1;
    }

    static std::uint64_t keyAt(const char *text)
    {
        std::uint64_t key = 0;
        int i = 0;
        for (; i < 8 && text[i]; ++i)
            key = key << 8 | static_cast<unsigned char>(text[i]);
        return i == 0 ? 0 : key << (8 * (8 - i));
    }

    // Sorts by 8 bytes at a time; only the names that agree in all 8 are looked at again.
    void sortKeyed(Keyed *from, Keyed *to, size_t depth) const
    {
        for (Keyed *k = from; k != to; ++k)
            k->key = keyAt(m_names + k->at + depth);
        std::sort(from, to, [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
        for (Keyed *run = from; run != to;) {
            Keyed *end = run + 1;
            while (end != to && end->key == run->key)
                ++end;
            if (end - run > 1 && (run->key & 0xFF) != 0) // a last byte of 0: the names end
                sortKeyed(run, end, depth + 8);
            run = end;
        }
    }

    void sort(std::vector<std::uint32_t> &offsets) const
    {
        std::vector<Keyed> keyed(offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i)
            keyed[i].at = offsets[i];
        sortKeyed(keyed.data(), keyed.data() + keyed.size(), 0);
        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = keyed[i].at;
    }

    char *m_names = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::vector<std::uint32_t> m_folders;
    std::vector<std::uint32_t> m_files;
};

} // namespace bench

#endif // BENCH_LISTER_H
