// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"
#include "handset/ZComboBox.h"

#include <QTest>

class TstZComboBox : public QObject
{
    Q_OBJECT

private slots:
    void insertItem_data();
    void insertItem();
    void currentItem();
};

void TstZComboBox::insertItem_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("-1 appends") << -1
                                << QStringList{QStringLiteral("en"), QStringLiteral("de"),
                                               QStringLiteral("new")};
    QTest::newRow("0 puts first") << 0
                                  << QStringList{QStringLiteral("new"), QStringLiteral("en"),
                                                 QStringLiteral("de")};
    QTest::newRow("1 goes between")
        << 1 << QStringList{QStringLiteral("en"), QStringLiteral("new"), QStringLiteral("de")};
    // Index 9 lies past the two entries, so the new one lands at position 2.
    QTest::newRow("past the end appends")
        << 9 << QStringList{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("new")};
}

void TstZComboBox::insertItem()
{
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    ZComboBox box(nullptr);
    // Every row starts from en at 0 and de at 1; index 1 then pushes de to 2, giving en, new, de.
    box.insertItem(QStringLiteral("en"), 0);
    box.insertItem(QStringLiteral("de"), 1);
    box.insertItem(QStringLiteral("new"), index);
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.text(i);
    QCOMPARE(texts, expected);
    // count() is one past the last position: with three entries, text(3) must give an empty
    // string.
    QCOMPARE(box.text(box.count()), QString());
}

void TstZComboBox::currentItem()
{
    ZComboBox box(nullptr);
    // An empty box has no current entry and reports -1.
    QCOMPARE(box.currentItem(), -1);
    box.insertItem(QStringLiteral("English"), 0);
    box.insertItem(QStringLiteral("Deutsch"), 1);
    box.setCurrentItem(1);
    QCOMPARE(box.currentItem(), 1);
    QCOMPARE(box.currentText(), QStringLiteral("Deutsch"));
    // With two entries both 5 and -1 are out of range. After the two calls entry 1 must still be
    // current, so -1 does not clear the choice.
    box.setCurrentItem(5);
    box.setCurrentItem(-1);
    QCOMPARE(box.currentItem(), 1);
}

int main(int argc, char **argv)
{
    // Widgets can only be built once the application object exists.
    ZApplication app(argc, argv);
    TstZComboBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zcombobox.moc"
