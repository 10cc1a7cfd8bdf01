// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/RES_ICON_Reader.h"
#include "handset/ZApplication.h"

#include <QImage>
#include <QTest>

namespace {
// The names must have pictures that differ from one another, or shippedIconsAreDistinct() fails.
// The last one doubles as the picture that unknown names fall back to.
const QStringList shippedNames{QStringLiteral("fm_folder_small.k"),
                               QStringLiteral("gen_back_to_arrw_small.k"),
                               QStringLiteral("fm_audio_small.g"), QStringLiteral("fm_vid_small.g"),
                               QStringLiteral("multimedia_small.g")};
}

class TstResIconReader : public QObject
{
    Q_OBJECT

private slots:
    void everyNameGivesAPicture_data();
    void everyNameGivesAPicture();
    void shippedIconsAreDistinct();
    void unknownNamesGetTheGenericIcon();
    void picturesAreShared();
};

void TstResIconReader::everyNameGivesAPicture_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : shippedNames)
        QTest::newRow(qPrintable(name)) << name;
    // These names match no shipped one exactly, yet each must still give a usable picture rather
    // than a null pixmap.
    QTest::newRow("unknown name") << QStringLiteral("no_such_icon.k");
    QTest::newRow("empty name") << QString();
    QTest::newRow("name that looks like a path") << QStringLiteral("../fm_folder_small.k");
    QTest::newRow("name without its kind") << QStringLiteral("fm_folder_small");
}

void TstResIconReader::everyNameGivesAPicture()
{
    QFETCH(QString, name);
    RES_ICON_Reader reader;
    const QPixmap icon = reader.getIcon(name, false);
    QVERIFY(!icon.isNull());
    // The bounds are inclusive: 16 and 22 pass, 15 and 23 fail.
    QVERIFY2(icon.width() >= 16 && icon.width() <= 22, qPrintable(QString::number(icon.width())));
    QVERIFY(icon.height() >= 16 && icon.height() <= 22);
}

// Were the shipped pictures missing (resources not linked in), every name would fall back
// to the same placeholder.
void TstResIconReader::shippedIconsAreDistinct()
{
    RES_ICON_Reader reader;
    QList<QImage> images;
    for (const QString &name : shippedNames)
        images << reader.getIcon(name, false).toImage();
    // j starts at i + 1, so each pair is compared once: five names give 4 + 3 + 2 + 1 = 10
    // comparisons.
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(
                images[i] != images[j],
                qPrintable(shippedNames[i] + QStringLiteral(" looks like ") + shippedNames[j]));
    }
}

void TstResIconReader::unknownNamesGetTheGenericIcon()
{
    RES_ICON_Reader reader;
    const QImage generic = reader.getIcon(QStringLiteral("multimedia_small.g")).toImage();
    QCOMPARE(reader.getIcon(QStringLiteral("no_such_icon.k")).toImage(), generic);
    // Dropping the leading dots would find the folder icon; the name must count as unknown
    // instead.
    QCOMPARE(reader.getIcon(QStringLiteral("../fm_folder_small.k")).toImage(), generic);
}

void TstResIconReader::picturesAreShared()
{
    // The file browser makes a reader per listing and an entry per file: one picture each.
    RES_ICON_Reader first;
    RES_ICON_Reader second;
    for (const QString &name : shippedNames + QStringList{QStringLiteral("no_such_icon.k")}) {
        // Copies of a QPixmap that share their data have the same cacheKey(), so equal keys mean
        // one picture, not two that look alike. The second argument differs between the two calls
        // and must not lead to a picture of its own.
        QCOMPARE(first.getIcon(name, false).cacheKey(), second.getIcon(name, true).cacheKey());
    }
}

int main(int argc, char **argv)
{
    // QPixmap needs the application object, so it is built before any reader.
    ZApplication app(argc, argv);
    TstResIconReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_res_icon_reader.moc"
