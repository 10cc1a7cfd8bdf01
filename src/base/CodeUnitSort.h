// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef CODEUNITSORT_H
#define CODEUNITSORT_H

#include <cstddef>
#include <cstdint>

// One name of a names block while it is sorted: where it starts, and eight of its bytes from
// the depth being sorted on, as a number that orders as the names do (zeros past its end).
struct SortKey
{
    std::uint64_t key;
    std::uint32_t at;
};

// Sorts the NUL-terminated names of one block into the order of their UTF-16 code units (see
// codeUnitLess), as a radix sort: each pass splits a group on the first byte in which its keys
// differ, and only names that agree in all eight bytes of their keys read the next eight from
// the block. The block is read in order while keys are made; afterwards only the names that
// share long beginnings are looked up again.
class CodeUnitSort final
{
public:
    // A group of up to this many items is split through a second array, a larger one in place:
    // a second array for all would double the memory that a large folder's keys take.
    static constexpr std::size_t ScratchItems = std::size_t(1) << 16;

    // names: a block of bytes bytes, kept by the caller while sorting.
    CodeUnitSort(const char *names, std::size_t bytes, std::size_t scratchItems = ScratchItems);
    ~CodeUnitSort();
    CodeUnitSort(const CodeUnitSort &) = delete;
    CodeUnitSort &operator=(const CodeUnitSort &) = delete;

    // The key of the first eight bytes of a NUL-terminated text, of which at least available
    // bytes (its NUL among them, or eight) may be read.
    static std::uint64_t keyOf(const char *text, std::size_t available);
    // Sorts items, whose keys must be those of their names at depth 0.
    void sort(SortKey *items, std::size_t n);

private:
    void sortGroup(SortKey *from, std::size_t n, std::size_t depth);
    void sortComparing(SortKey *from, std::size_t n, std::size_t depth);
    std::uint64_t keyAt(std::uint32_t at, std::size_t depth) const
    {
        return keyOf(block + at + depth, size - at - depth);
    }
    void rekey(SortKey *from, std::size_t n, std::size_t depth) const;
    // Each moves a group's items into the buckets of their byte at shift, of the sizes in count:
    // through the scratch array, or by swaps in place.
    void scatter(SortKey *from, std::size_t n, int shift, const std::uint32_t *count);
    static void permute(SortKey *from, int shift, const std::uint32_t *count);

    const char *block;
    std::size_t size;
    std::size_t scratchLimit;
    SortKey *scratch = nullptr; // scratchSize items, at most scratchLimit
    std::size_t scratchSize = 0;
};

#endif // CODEUNITSORT_H
