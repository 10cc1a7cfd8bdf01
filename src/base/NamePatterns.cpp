// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/NamePatterns.h"

#include <algorithm>
#include <cstring>
#include <fnmatch.h>

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// asciiLower on each of eight bytes at once. Within one byte the sums stay below 0x100, so no
// carry crosses into the next.
std::uint64_t asciiLower8(std::uint64_t v)
{
    const std::uint64_t low7 = v & ~HighBits;
    const std::uint64_t atLeastA = low7 + Ones * (0x80 - 'A');
    const std::uint64_t aboveZ = low7 + Ones * (0x7F - 'Z');
    const std::uint64_t upper = atLeastA & ~aboveZ & ~v & HighBits;
    return v | upper >> 2;
}

// The last min(8, length) bytes of name, lower-cased, the last byte lowest.
std::uint64_t lowerTail(const char *name, std::size_t length)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (length >= 8) {
        std::uint64_t v;
        std::memcpy(&v, name + length - 8, 8);
        return __builtin_bswap64(asciiLower8(v));
    }
#endif
    std::uint64_t tail = 0;
    for (std::size_t i = length > 8 ? length - 8 : 0; i < length; ++i)
        tail = tail << 8 | static_cast<unsigned char>(asciiLower(name[i]));
    return tail;
}

std::uint64_t lowBytes(std::size_t n)
{
    return n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
}

bool isPlainAscii(const std::string &text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?' || c == '[' || c == '\\')
            return false;
    }
    return true;
}

// The runs of text between blanks and tabs. By hand: a regular expression here would bring the
// whole expression engine into the process for one split.
std::vector<QString> splitOnBlanks(const QString &text)
{
    std::vector<QString> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char(' ') && text[i] != QLatin1Char('\t'))
            continue;
        if (i > start)
            words.push_back(text.mid(start, i - start));
        start = i + 1;
    }
    return words;
}

// Whether the sorted table holds key. A short table is scanned without branches: that beats a
// binary search's unpredictable ones for the few endings of one length a settings file has.
bool holds(const std::vector<std::uint64_t> &table, std::uint64_t key)
{
    if (table.size() > 32)
        return std::binary_search(table.begin(), table.end(), key);
    bool found = false;
    for (const std::uint64_t entry : table)
        found |= entry == key;
    return found;
}

} // namespace

NamePatterns::NamePatterns(const QString &patterns)
{
    for (const QString &pattern : splitOnBlanks(patterns)) {
        const std::string bytes = pattern.toStdString();
        std::string rest = bytes.substr(1);
        if (bytes[0] != '*' || !isPlainAscii(rest)) {
            wildcards.push_back(bytes);
            continue;
        }
        std::transform(rest.begin(), rest.end(), rest.begin(), asciiLower);
        if (rest.size() > PackedBytes) {
            longSuffixes.push_back(rest);
            continue;
        }
        std::uint64_t key = 0;
        for (const char c : rest)
            key = key << 8 | static_cast<unsigned char>(c);
        packed[rest.size()].push_back(key);
        if (std::find(shortLengths.begin(), shortLengths.end(), rest.size()) == shortLengths.end())
            shortLengths.push_back(rest.size());
    }
    for (std::vector<std::uint64_t> &table : packed)
        std::sort(table.begin(), table.end());
}

bool NamePatterns::matchesShortSuffix(const char *name, std::size_t length) const
{
    const std::uint64_t tail = lowerTail(name, length);
    for (const std::size_t n : shortLengths) {
        if (n <= length && holds(packed[n], tail & lowBytes(n)))
            return true;
    }
    return false;
}

bool NamePatterns::matchesLongSuffix(const char *name, std::size_t length) const
{
    for (const std::string &suffix : longSuffixes) {
        if (suffix.size() > length)
            continue;
        const char *from = name + length - suffix.size();
        std::size_t i = 0;
        while (i < suffix.size() && asciiLower(from[i]) == suffix[i])
            ++i;
        if (i == suffix.size())
            return true;
    }
    return false;
}

bool NamePatterns::matches(const char *name, std::size_t length) const
{
    if (!shortLengths.empty() && matchesShortSuffix(name, length))
        return true;
    if (!longSuffixes.empty() && matchesLongSuffix(name, length))
        return true;
    for (const std::string &pattern : wildcards) {
        if (::fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}
