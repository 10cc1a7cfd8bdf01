// SPDX-License-Identifier: GPL-2.0-or-later
// The code page that the user's locale names, as the desktop's player gets it for subtitles.
#include "app/LocaleCodePage.h"

#include <QTest>

// Checks localeCodePage() for combinations of LC_ALL, LC_CTYPE and LANG. Each row sets or clears
// all three variables in the test's own process just before the call, so nothing carries over from
// the row before or from the caller's shell. An empty result means that the locale names no code
// page.
class TestLocaleCodePage : public QObject
{
    Q_OBJECT

private slots:
    void codePage_data();
    void codePage();
};

void TestLocaleCodePage::codePage_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcCtype");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("UTF-8 locale in LANG")
        << QByteArray() << QByteArray() << QByteArray("C.UTF-8") << QByteArray("UTF-8");
    QTest::newRow("LC_CTYPE before LANG")
        << QByteArray() << QByteArray("C.UTF-8") << QByteArray("C") << QByteArray("UTF-8");
    // LC_ALL decides alone: the two UTF-8 values after it must not show through, and C gives an
    // empty result.
    QTest::newRow("LC_ALL before LC_CTYPE")
        << QByteArray("C") << QByteArray("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray();
    QTest::newRow("C locale: plain ASCII, none")
        << QByteArray() << QByteArray() << QByteArray("C") << QByteArray();
    QTest::newRow("POSIX locale: none")
        << QByteArray("POSIX") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("nothing set: none")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("locale not on this machine: the code set in its name")
        << QByteArray() << QByteArray() << QByteArray("xx_YY.ISO-8859-15")
        << QByteArray("ISO-8859-15");
    // The code set is what stands between the dot and the "@", so "KOI8-R@cyrillic" is cut to
    // "KOI8-R".
    QTest::newRow("locale not on this machine, with a modifier")
        << QByteArray("xx_YY.KOI8-R@cyrillic") << QByteArray() << QByteArray("C.UTF-8")
        << QByteArray("KOI8-R");
    QTest::newRow("locale not on this machine, no code set in its name")
        << QByteArray() << QByteArray() << QByteArray("xx_YY") << QByteArray();
}

void TestLocaleCodePage::codePage()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcCtype);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, expected);
    const std::pair<const char *, QByteArray> variables[] = {
        {"LC_ALL", lcAll}, {"LC_CTYPE", lcCtype}, {"LANG", lang}};
    for (const auto &[name, value] : variables) {
        // An empty column means that the variable is absent, not that it is set to an empty
        // string.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QCOMPARE(localeCodePage(), expected);
}

QTEST_GUILESS_MAIN(TestLocaleCodePage)
#include "tst_localecodepage.moc"
