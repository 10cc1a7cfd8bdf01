// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef NAMEPATTERNS_H
#define NAMEPATTERNS_H

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File-name patterns, compiled once: blank-separated wildcards ("*" any run, "?" one
// character, "[...]" a set), matched ignoring letter case. A pattern of the form "*" + plain
// ASCII text is a suffix test: up to eight bytes as one number compared with the name's
// lower-cased tail, longer ones byte by byte. Any other pattern goes through fnmatch. No
// pattern at all matches no name.
class NamePatterns final
{
public:
    explicit NamePatterns(const QString &patterns);

    bool isEmpty() const
    {
        return shortLengths.empty() && longSuffixes.empty() && wildcards.empty();
    }
    // name: the bytes of a file name, length bytes long and NUL-terminated.
    bool matches(const char *name, std::size_t length) const;

private:
    static constexpr std::size_t PackedBytes = 8;

    bool matchesShortSuffix(const char *name, std::size_t length) const;
    bool matchesLongSuffix(const char *name, std::size_t length) const;

    // By length 0..8: the lower-cased endings packed as numbers, last byte lowest, sorted.
    std::vector<std::uint64_t> packed[PackedBytes + 1];
    std::vector<std::size_t> shortLengths; // the lengths in use in packed
    std::vector<std::string> longSuffixes; // lower-cased, more than eight bytes
    std::vector<std::string> wildcards;    // for fnmatch
};

#endif // NAMEPATTERNS_H
