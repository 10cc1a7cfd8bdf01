// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/CodeUnitSort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// Below this size a group is finished by insertion: splitting it would cost more than it saves.
constexpr std::size_t SmallGroup = 32;

// UTF-8 orders by code points, UTF-16 puts U+E000..U+FFFF (lead bytes 0xEE, 0xEF) after the
// surrogate pairs of everything above U+FFFF (lead bytes 0xF0..0xF4). Continuation bytes never
// take these values. In one byte: 0xEE and 0xEF go after everything else.
unsigned char codeUnitByte(unsigned char c)
{
    if (c < 0xEE)
        return c;
    return static_cast<unsigned char>(c >= 0xF0 ? c - 2 : c + 0x10);
}

std::uint64_t slowKey(const char *text)
{
    std::uint64_t key = 0;
    int i = 0;
    for (; i < 8 && text[i]; ++i)
        key = key << 8 | codeUnitByte(static_cast<unsigned char>(text[i]));
    // A name that ends here has no bytes left: shifting by all 64 bits would be undefined.
    return i == 0 ? 0 : key << (8 * (8 - i));
}

int digit(const SortKey &item, int shift)
{
    return int(item.key >> shift) & 0xFF;
}

// A last byte of 0: the names of this key end within it, so equal keys are equal names.
bool endsWithin(std::uint64_t key)
{
    return (key & 0xFF) == 0;
}

void insertionSort(SortKey *from, std::size_t n)
{
    for (std::size_t i = 1; i < n; ++i) {
        const SortKey item = from[i];
        std::size_t j = i;
        for (; j > 0 && item.key < from[j - 1].key; --j)
            from[j] = from[j - 1];
        from[j] = item;
    }
}

} // namespace

CodeUnitSort::CodeUnitSort(const char *names, std::size_t bytes, std::size_t scratchItems)
    : block(names), size(bytes), scratchLimit(scratchItems)
{
}

CodeUnitSort::~CodeUnitSort()
{
    std::free(scratch);
}

std::uint64_t CodeUnitSort::keyOf(const char *text, std::size_t available)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at once where the block has them: the bytes from the first NUL on are
    // cleared, and a byte that needs the code-unit remap (0xEE and above) takes the slow way.
    if (available >= 8) {
        std::uint64_t v;
        std::memcpy(&v, text, 8);
        const std::uint64_t zeros = (v - Ones) & ~v & HighBits; // exact up to the first NUL
        if (zeros)
            v &= ((zeros & (~zeros + 1)) >> 7) - 1;
        const std::uint64_t remapped = ((v & ~HighBits) + Ones * 0x12) & v & HighBits;
        if (!remapped)
            return __builtin_bswap64(v);
    }
#endif
    return slowKey(text);
}

void CodeUnitSort::rekey(SortKey *from, std::size_t n, std::size_t depth) const
{
    // These names lie anywhere in the block: ask for them ahead of use.
    constexpr std::size_t Ahead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Ahead < n)
            __builtin_prefetch(block + from[i + Ahead].at + depth);
        from[i].key = keyAt(from[i].at, depth);
    }
}

void CodeUnitSort::sort(SortKey *items, std::size_t n)
{
    if (n < 2)
        return;
    const std::size_t wanted = std::min(n, scratchLimit);
    if (wanted > scratchSize) {
        std::free(scratch);
        scratch = static_cast<SortKey *>(std::malloc(wanted * sizeof(SortKey)));
        scratchSize = scratch ? wanted : 0;
    }
    sortGroup(items, n, 0);
}

void CodeUnitSort::sortComparing(SortKey *from, std::size_t n, std::size_t depth)
{
    insertionSort(from, n);
    for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && from[end].key == from[run].key)
            ++end;
        if (end - run > 1 && !endsWithin(from[run].key)) {
            rekey(from + run, end - run, depth + 8);
            sortGroup(from + run, end - run, depth + 8);
        }
        run = end;
    }
}

void CodeUnitSort::sortGroup(SortKey *from, std::size_t n, std::size_t depth)
{
    std::uint64_t differ = 0;
    for (;;) {
        if (n <= SmallGroup) {
            sortComparing(from, n, depth);
            return;
        }
        for (std::size_t i = 1; i < n; ++i)
            differ |= from[i].key ^ from[0].key;
        if (differ)
            break;
        if (endsWithin(from[0].key))
            return;
        depth += 8;
        rekey(from, n, depth);
    }

    // Split on the first byte in which the keys differ; the bytes before it agree.
    const int shift = 56 - (__builtin_clzll(differ) & ~7);
    std::uint32_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++count[digit(from[i], shift)];
    if (n <= scratchSize)
        scatter(from, n, shift, count);
    else
        permute(from, shift, count);
    std::uint32_t begin = 0;
    for (int b = 0; b < 256; ++b) {
        if (count[b] > 1)
            sortGroup(from + begin, count[b], depth);
        begin += count[b];
    }
}

void CodeUnitSort::scatter(SortKey *from, std::size_t n, int shift, const std::uint32_t *count)
{
    std::uint32_t next[256];
    std::uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) {
        next[b] = sum;
        sum += count[b];
    }
    for (std::size_t i = 0; i < n; ++i)
        scratch[next[digit(from[i], shift)]++] = from[i];
    std::memcpy(from, scratch, n * sizeof(SortKey));
}

void CodeUnitSort::permute(SortKey *from, int shift, const std::uint32_t *count)
{
    std::uint32_t next[256];
    std::uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) {
        next[b] = sum;
        sum += count[b];
    }
    // Each item is swapped straight into its bucket, following the chain of the items it
    // displaces.
    std::uint32_t bucketEnd = 0;
    for (int b = 0; b < 256; ++b) {
        bucketEnd += count[b];
        while (next[b] < bucketEnd) {
            SortKey item = from[next[b]];
            for (int d = digit(item, shift); d != b; d = digit(item, shift))
                std::swap(item, from[next[d]++]);
            from[next[b]++] = item;
        }
    }
}
