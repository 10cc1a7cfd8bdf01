// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/LocaleCodePage.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace {

// The locale name that LC_CTYPE takes from the environment.
QByteArray ctypeName()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// "language_TERRITORY.codeset@modifier": the codeset, or empty.
QByteArray codeSetInName(const QByteArray &name)
{
    const qsizetype dot = name.indexOf('.');
    if (dot < 0)
        return {};
    QByteArray codeSet = name.mid(dot + 1);
    const qsizetype at = codeSet.indexOf('@');
    if (at >= 0)
        codeSet.truncate(at);
    return codeSet;
}

bool isAscii(const QByteArray &codeSet)
{
    const QByteArray name = codeSet.toUpper();
    return name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

} // namespace

QByteArray localeCodePage()
{
    // A locale object of its own: the program's global locale is not changed, and the answer
    // does not depend on whether setlocale() has run yet.
    QByteArray codeSet;
    if (const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        codeSet = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
    } else {
        codeSet = codeSetInName(ctypeName());
    }
    return isAscii(codeSet) ? QByteArray() : codeSet;
}
