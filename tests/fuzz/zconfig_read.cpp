// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: ZConfig reading arbitrary bytes.
//
// Beyond not crashing (the sanitizers watch memory and undefined behaviour), every value it
// gives must keep ZConfig's promises: a stored value does not depend on the default, has no
// line break and no blanks around it; a boolean follows its documented spellings; and a
// flush with nothing written leaves the file alone.
#include "core/ZConfig.h"
#include "fuzz_support.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace Fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = writeInput(bytes);

    static const QStringList yes{QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("yes"),
                                 QStringLiteral("on")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
                                QStringLiteral("off")};

    ZConfig config(path, false);
    for (const Name &name : mentionedNames(bytes)) {
        const QString value = config.readEntry(name.first, name.second, Absent);
        const QString other = config.readEntry(name.first, name.second, QStringLiteral("x"));
        const QString detail = name.first + QLatin1Char('/') + name.second;
        if (value == Absent) {
            check(other == QStringLiteral("x"), "the default decides whether a key is there",
                  detail);
            check(config.readBoolEntry(name.first, name.second, true) &&
                      !config.readBoolEntry(name.first, name.second, false),
                  "a missing boolean is not its default", detail);
            continue;
        }
        check(other == value, "a stored value depends on the default", detail);
        const QByteArray utf8 = value.toUtf8();
        check(!utf8.contains('\n'), "a value holds a line break", detail);
        check(utf8.trimmed() == utf8, "a value keeps blanks around it", detail);

        const QString lower = value.toLower();
        const bool t = config.readBoolEntry(name.first, name.second, true);
        const bool f = config.readBoolEntry(name.first, name.second, false);
        if (yes.contains(lower))
            check(t && f, "a true spelling does not read true",
                  detail + QStringLiteral(" = ") + value);
        else if (no.contains(lower))
            check(!t && !f, "a false spelling does not read false",
                  detail + QStringLiteral(" = ") + value);
        else
            check(t && !f, "another value does not give the default",
                  detail + QStringLiteral(" = ") + value);
    }
    // Names nobody wrote are absent.
    check(config.readEntry(QStringLiteral("\n"), QStringLiteral("k"), Absent) == Absent,
          "a group with a line break was found");

    check(config.flush(), "a flush with nothing written failed");
    check(readBack(path) == bytes, "a flush with nothing written changed the file");
    return 0;
}
