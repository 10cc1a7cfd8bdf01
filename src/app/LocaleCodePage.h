// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef LOCALECODEPAGE_H
#define LOCALECODEPAGE_H

#include <QByteArray>

// The character set that the user's locale names for text (its LC_CTYPE category, from
// LC_ALL, LC_CTYPE or LANG in that order), as iconv spells it: "UTF-8" on today's desktops.
// A locale that this machine does not have counts by the code set in its name
// ("de_DE.ISO-8859-15" gives "ISO-8859-15"). Empty when the locale names none or names plain
// ASCII (the C and POSIX locales): such a locale says nothing about the bytes of a file.
QByteArray localeCodePage();

#endif // LOCALECODEPAGE_H
