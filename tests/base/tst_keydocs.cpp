// SPDX-License-Identifier: GPL-2.0-or-later
// Every playback key of the program's key map, in either mode, is named in the --help text and
// in the manual page's playback keys, and neither names a key the map does not have. A key is
// named as Qt names it (QKeySequence's portable text), a letter in either case. The manual page
// is kept in the tree: its playback key lists must read as the key map's descriptions make them.
#include "base/CommandLine.h"
#include "base/HelpText.h"
#include "base/KeyDocs.h"
#include "base/KeyMap.h"
#include "handset/KeyCodes.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString keyName(int handsetKey)
{
    return QKeySequence(KeyCodes::toQt(handsetKey)).toString(QKeySequence::PortableText);
}

// One letter stands for its key in either case; other names are exact.
QString normalised(const QString &name)
{
    return name.size() == 1 ? name.toUpper() : name;
}

// A column of key names, "Left / Right" or "Esc, Q", as the single names.
QSet<QString> splitKeys(QString column)
{
    column.remove(QRegularExpression(QStringLiteral(" \\(.*\\)")));
    QSet<QString> names;
    for (const QString &name : column.split(QRegularExpression(QStringLiteral(", | / ")))) {
        if (!name.trimmed().isEmpty())
            names.insert(normalised(name.trimmed()));
    }
    return names;
}

// The keys of the help's playback lines: from "Keys while playing" to the next empty line,
// each line two blanks in, its keys up to two blanks.
QSet<QString> helpKeys()
{
    const QStringList lines = QString::fromUtf8(helpText()).split(QLatin1Char('\n'));
    QSet<QString> names;
    bool inKeys = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Keys while playing"))) {
            inKeys = true;
            continue;
        }
        if (!inKeys)
            continue;
        if (line.isEmpty())
            break;
        if (line.startsWith(QLatin1String("  ")) && line.at(2) != QLatin1Char(' '))
            names += splitKeys(line.mid(2).section(QLatin1String("  "), 0, 0));
    }
    return names;
}

QStringList manualPage()
{
    QFile page(QStringLiteral(TELVESSA_SOURCE_DIR "/data/packaging/korvani.1"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
}

// The keys of the manual page's playback keys: the tags (the line after each .TP) of its
// section "Playback" up to the next section.
QSet<QString> manualKeys()
{
    const QStringList lines = manualPage();
    QSet<QString> names;
    bool inKeys = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line == QLatin1String(".SS Playback")) {
            inKeys = true;
            continue;
        }
        if (!inKeys)
            continue;
        if (line.startsWith(QLatin1String(".SH")) || line.startsWith(QLatin1String(".SS")))
            break;
        if (line == QLatin1String(".TP") && i + 1 < lines.size()) {
            QString tag = lines.at(i + 1).section(QLatin1Char(' '), 1);
            tag.remove(QLatin1Char('"'));
            names += splitKeys(tag);
        }
    }
    return names;
}

// The manual page's playback key lists, each a run of .TP entries of the section "Playback" up to
// the paragraph or the section after it, as their lines.
QList<QStringList> manualKeyLists()
{
    QList<QStringList> lists;
    bool inSection = false;
    bool inList = false;
    for (const QString &line : manualPage()) {
        if (line == QLatin1String(".SS Playback")) {
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        if (line.startsWith(QLatin1String(".SH")) || line.startsWith(QLatin1String(".SS")))
            break;
        if (line.startsWith(QLatin1String(".PP"))) {
            inList = false;
        } else if (line == QLatin1String(".TP") && !inList) {
            inList = true;
            lists.append(QStringList());
        }
        if (inList)
            lists.last().append(line);
    }
    return lists;
}

} // namespace

class TestKeyDocs : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyIsNamed_data();
    void everyKeyIsNamed();
    void noKeyBeyondTheMap_data();
    void noKeyBeyondTheMap();
    void manualListsAreTheMaps_data();
    void manualListsAreTheMaps();
};

void TestKeyDocs::everyKeyIsNamed_data()
{
    QTest::addColumn<int>("key");
    for (const KeyMap::Key &row : KeyMap::all()) {
        const QString mode =
            row.desktopOnly ? QStringLiteral("desktop") : QStringLiteral("handset");
        QTest::newRow(qPrintable(mode + QLatin1Char(' ') + keyName(row.key))) << row.key;
    }
}

void TestKeyDocs::everyKeyIsNamed()
{
    QFETCH(int, key);
    const QString name = normalised(keyName(key));
    QVERIFY(!name.isEmpty());
    QVERIFY2(helpKeys().contains(name), qPrintable(name + QStringLiteral(" is not in --help")));
    QVERIFY2(manualKeys().contains(name),
             qPrintable(name + QStringLiteral(" is not in the manual page's playback keys")));
}

void TestKeyDocs::noKeyBeyondTheMap_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::newRow("--help") << helpKeys().values();
    QTest::newRow("manual page") << manualKeys().values();
}

void TestKeyDocs::noKeyBeyondTheMap()
{
    QFETCH(QStringList, named);
    QSet<QString> known;
    for (const KeyMap::Key &row : KeyMap::all())
        known.insert(normalised(keyName(row.key)));
    QVERIFY(!named.isEmpty());
    for (const QString &name : named)
        QVERIFY2(known.contains(name), qPrintable(name + QStringLiteral(" is not in the key map")));
}

void TestKeyDocs::manualListsAreTheMaps_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<KeyDocs::Keys>("keys");
    QTest::newRow("keys of both modes") << 0 << KeyDocs::Keys::BothModes;
    QTest::newRow("desktop mode only") << 1 << KeyDocs::Keys::DesktopOnly;
}

// A line that differs is reported with its index in the list; the expected one is the line to
// put into the page.
void TestKeyDocs::manualListsAreTheMaps()
{
    QFETCH(int, list);
    QFETCH(KeyDocs::Keys, keys);
    const QList<QStringList> lists = manualKeyLists();
    QCOMPARE(lists.size(), 2);
    const QStringList entries = QString::fromUtf8(KeyDocs::manualEntries(keys))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lists.at(list), entries);
}

QTEST_MAIN(TestKeyDocs)
#include "tst_keydocs.moc"
