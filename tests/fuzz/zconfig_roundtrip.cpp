// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: read arbitrary bytes, write one entry, flush, read the file again.
//
// The entry written is the one a "#!write GROUP<TAB>KEY<TAB>VALUE" comment line of the input
// names; without one, a new value for the first entry the input mentions, or a new group.
// Checked:
// - a name ZConfig documents as refused changes nothing, in the object or in the file;
// - otherwise the object holds the value at once, with line breaks made blanks and the blanks
//   around it dropped, and the re-read file gives back exactly what the object holds;
// - every other entry the input mentions reads the same before and after;
// - the file keeps every line but the written one: lines may only be added, at one place,
//   next to that one changed line.
#include "core/ZConfig.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

using namespace Fuzz;

namespace {

struct Write
{
    QString group;
    QString key;
    QString value;
};

Write chooseWrite(const QByteArray &bytes, const QList<Name> &names)
{
    for (const QByteArray &line : lines(bytes)) {
        if (!line.startsWith(WriteMarker))
            continue;
        QList<QByteArray> parts = line.mid(WriteMarker.size()).split('\t');
        while (parts.size() < 3)
            parts.append(QByteArray());
        // A value may hold tabs; a carriage return before the line end is part of it too.
        const QByteArray value =
            line.mid(WriteMarker.size() + parts[0].size() + parts[1].size() + 2);
        const QString group = QString::fromUtf8(parts[0]);
        return {group, QString::fromUtf8(parts[1]), QString::fromUtf8(value)};
    }
    if (!names.isEmpty() && !names.first().first.isEmpty())
        return {names.first().first, names.first().second, QStringLiteral("fuzzed, \"new\" 100%")};
    return {QStringLiteral("Fuzz"), QStringLiteral("written"), QStringLiteral("value")};
}

// The names ZConfig's interface says it refuses: those that would not read back as written.
bool isRefused(const QString &group, const QString &key)
{
    const QByteArray g = group.toUtf8();
    const QByteArray k = key.toUtf8();
    for (const QByteArray &name : {g, k}) {
        if (name.isEmpty() || name.trimmed() != name || name.contains('\n') || name.contains('\r'))
            return true;
    }
    return g.contains(']') || k.contains('=') || k.startsWith('#') || k.startsWith(';') ||
           k.startsWith('[');
}

// What the object may keep of a written value: line breaks made blanks and whitespace at the
// ends dropped (at least every ASCII blank there), nothing else changed.
bool keptAsPromised(const QString &written, const QString &kept)
{
    QString flat = written;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (kept.toUtf8().trimmed() != kept.toUtf8())
        return false;
    for (qsizetype at = 0; at + kept.size() <= flat.size(); ++at) {
        if (QStringView(flat).mid(at, kept.size()) == kept) {
            bool onlySpaceAfter = true;
            for (const QChar c : QStringView(flat).mid(at + kept.size()))
                onlySpaceAfter = onlySpaceAfter && c.isSpace();
            if (onlySpaceAfter)
                return true;
        }
        if (!flat[at].isSpace())
            break;
    }
    return false;
}

// Whether after is before with at most one line changed and lines added around it.
bool onlyOnePlaceChanged(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> a = lines(before);
    const QList<QByteArray> b = lines(after);
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const qsizetype removed = a.size() - head - tail;
    const qsizetype added = b.size() - head - tail;
    // At most: a last line without a line end that gets one ("x" becomes "x\r" when the file
    // has CRLF ends), then a blank line, the new group's header, the entry and the empty rest
    // after the final line end.
    return removed <= 1 && added <= 5;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = writeInput(bytes);
    const QList<Name> names = mentionedNames(bytes);

    QList<QString> before;
    ZConfig config(path, false);
    for (const Name &name : names)
        before.append(config.readEntry(name.first, name.second, Absent));

    const Write w = chooseWrite(bytes, names);
    const QString detail = w.group + QLatin1Char('/') + w.key + QStringLiteral(" = ") + w.value;
    const QString old = config.readEntry(w.group, w.key, Absent);
    const bool refused = isRefused(w.group, w.key);
    config.writeEntry(w.group, w.key, w.value);
    const QString kept = config.readEntry(w.group, w.key, Absent);
    if (refused)
        check(kept == old, "a refused name was written", detail);
    else
        check(keptAsPromised(w.value, kept), "the value kept is not the value written",
              detail + QStringLiteral(" -> ") + kept);

    check(config.flush(), "the flush failed", detail);
    const QByteArray after = readBack(path);
    if (refused)
        check(after == bytes, "a refused write changed the file", detail);
    else
        check(onlyOnePlaceChanged(bytes, after), "the flush changed more than its entry", detail);

    const ZConfig reread(path, false);
    check(reread.readEntry(w.group, w.key, Absent) == kept, "the written entry reads back wrong",
          detail + QStringLiteral(" -> ") + reread.readEntry(w.group, w.key, Absent));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Name &name = names[i];
        if (name.first == w.group && name.second == w.key)
            continue;
        const QString now = reread.readEntry(name.first, name.second, Absent);
        check(now == before[i], "another entry changed",
              name.first + QLatin1Char('/') + name.second + QStringLiteral(": ") + before[i] +
                  QStringLiteral(" -> ") + now + QStringLiteral(" after ") + detail);
        check(config.readEntry(name.first, name.second, Absent) == now,
              "the object and the file disagree after the flush",
              name.first + QLatin1Char('/') + name.second);
    }
    return 0;
}
