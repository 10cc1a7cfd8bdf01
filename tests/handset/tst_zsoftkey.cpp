// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSoftKey.h"

#include <QSignalSpy>
#include <QTest>

// Stands for a dialog whose soft keys call its private slots.
class Window : public ZKbMainWidget
{
    Q_OBJECT

public:
    Window() : ZKbMainWidget(3, nullptr, "ZMainWidget", 0)
    {
        bar = new ZSoftKey(nullptr, this, this);
        menu = new ZOptionsMenu(QRect(0, 0, 240, 320), bar, nullptr, 0, 55);
        menu->insertItem(QStringLiteral("   PLAY"), nullptr, nullptr, true, 0, 0, false, false,
                         false);
        menu->insertItem(QStringLiteral("   EXIT"), nullptr, nullptr, true, 1, 1, false, false,
                         false);
        menu->connectItem(0, this, SLOT(menuPlay()));
        setCSTWidget(bar);
    }

    ZSoftKey *bar;
    ZOptionsMenu *menu;
    QStringList calls;

private slots:
    void leftSlot() { calls << QStringLiteral("left"); }
    void rightSlot() { calls << QStringLiteral("right"); }
    void otherSlot() { calls << QStringLiteral("other"); }
    void menuPlay() { calls << QStringLiteral("play"); }
};

class TstZSoftKey : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void texts();
    void clickedSlots();
    void mouseOnTheBar_data();
    void mouseOnTheBar();
    void menuKey_data();
    void menuKey();
    void textSetWhileMenuOpen();
    void menuTextsComeFromTheMenu();
};

void TstZSoftKey::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstZSoftKey::texts()
{
    Window window;
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QString());
    window.bar->setText(ZSoftKey::LEFT, QStringLiteral("<b>MENU</b> & more"), 0);
    window.bar->setText(ZSoftKey::RIGHT, QStringLiteral("EXIT"), 0);
    window.bar->setText(2, QStringLiteral("nowhere"), 0);
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QStringLiteral("<b>MENU</b> & more"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("EXIT"));
    QCOMPARE(window.bar->text(2), QString());
}

void TstZSoftKey::clickedSlots()
{
    Window window;
    window.bar->setClickedSlot(ZSoftKey::LEFT, &window, SLOT(leftSlot()));
    window.bar->setClickedSlot(ZSoftKey::RIGHT, &window, SLOT(rightSlot()));
    QSignalSpy right(window.bar, &ZSoftKey::rightClicked);
    QVERIFY(right.isValid());

    window.bar->click(ZSoftKey::RIGHT);
    window.bar->click(ZSoftKey::LEFT);
    QCOMPARE(window.calls, (QStringList{QStringLiteral("right"), QStringLiteral("left")}));
    QCOMPARE(right.count(), 1);

    // A second slot for a key replaces the first.
    window.bar->setClickedSlot(ZSoftKey::RIGHT, &window, SLOT(otherSlot()));
    window.bar->click(ZSoftKey::RIGHT);
    QCOMPARE(window.calls, (QStringList{QStringLiteral("right"), QStringLiteral("left"),
                                        QStringLiteral("other")}));
}

void TstZSoftKey::mouseOnTheBar_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("releaseX");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("click on the left half") << 10 << 10 << QStringList{QStringLiteral("left")};
    QTest::newRow("click on the right half") << 230 << 230 << QStringList{QStringLiteral("right")};
    QTest::newRow("press left, release right") << 10 << 230 << QStringList{};
}

void TstZSoftKey::mouseOnTheBar()
{
    QFETCH(int, pressX);
    QFETCH(int, releaseX);
    QFETCH(QStringList, calls);
    Window window;
    window.bar->setClickedSlot(ZSoftKey::LEFT, &window, SLOT(leftSlot()));
    window.bar->setClickedSlot(ZSoftKey::RIGHT, &window, SLOT(rightSlot()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int y = window.bar->height() / 2;
    QTest::mousePress(window.bar, Qt::LeftButton, {}, QPoint(pressX, y));
    QTest::mouseRelease(window.bar, Qt::LeftButton, {}, QPoint(releaseX, y));
    QCOMPARE(window.calls, calls);
}

void TstZSoftKey::menuKey_data()
{
    QTest::addColumn<int>("keyWhileOpen");
    QTest::addColumn<bool>("hideTextSet");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("leftAfter");
    QTest::newRow("right key cancels")
        << int(ZSoftKey::RIGHT) << true << QStringList{} << QStringLiteral("MENU");
    QTest::newRow("left key selects")
        << int(ZSoftKey::LEFT) << true << QStringList{QStringLiteral("play")}
        << QStringLiteral("MENU");
    QTest::newRow("without a hide text the old text returns")
        << int(ZSoftKey::RIGHT) << false << QStringList{} << QStringLiteral("Options");
}

void TstZSoftKey::menuKey()
{
    QFETCH(int, keyWhileOpen);
    QFETCH(bool, hideTextSet);
    QFETCH(QStringList, calls);
    QFETCH(QString, leftAfter);
    Window window;
    window.bar->setText(ZSoftKey::LEFT, QStringLiteral("Options"));
    window.bar->setText(ZSoftKey::RIGHT, QStringLiteral("EXIT"));
    window.bar->setClickedSlot(ZSoftKey::RIGHT, &window, SLOT(rightSlot()));
    if (hideTextSet)
        window.bar->setTextForOptMenuHide(QStringLiteral("MENU"));
    window.bar->setOptMenu(ZSoftKey::LEFT, window.menu);
    QCOMPARE(window.bar->optMenu(ZSoftKey::LEFT), window.menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.bar->click(ZSoftKey::LEFT);
    QVERIFY(window.menu->isVisible());
    QCOMPARE(window.bar->openMenu(), window.menu);
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QStringLiteral("Select"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("Cancel"));

    window.bar->click(keyWhileOpen);
    QVERIFY(!window.menu->isVisible());
    QCOMPARE(window.bar->openMenu(), nullptr);
    // Neither key's own slot runs while the menu has the keys.
    QCOMPARE(window.calls, calls);
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), leftAfter);
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("EXIT"));

    // With the menu closed the keys are the bar's own again.
    window.bar->click(ZSoftKey::RIGHT);
    QCOMPARE(window.calls, calls + QStringList{QStringLiteral("right")});
}

void TstZSoftKey::textSetWhileMenuOpen()
{
    Window window;
    window.bar->setText(ZSoftKey::RIGHT, QStringLiteral("EXIT"));
    window.bar->setOptMenu(ZSoftKey::LEFT, window.menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.bar->click(ZSoftKey::LEFT);
    window.bar->setText(ZSoftKey::RIGHT, QStringLiteral("BACK"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("Cancel"));
    window.menu->hide();
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("BACK"));
}

void TstZSoftKey::menuTextsComeFromTheMenu()
{
    Window window;
    window.bar->setText(ZSoftKey::LEFT, QStringLiteral("Menü"));
    window.bar->setText(ZSoftKey::RIGHT, QStringLiteral("Beenden"));
    window.menu->setSoftKeyTexts(QStringLiteral("Auswählen"), QStringLiteral("Abbrechen"));
    // A second menu on the right key keeps the English words nobody replaced.
    auto *other = new ZOptionsMenu(QRect(0, 0, 240, 320), window.bar, nullptr, 0, 55);
    other->insertItem(QStringLiteral("One"), nullptr, nullptr, true, 0, 0, false, false, false);
    window.bar->setOptMenu(ZSoftKey::LEFT, window.menu);
    window.bar->setOptMenu(ZSoftKey::RIGHT, other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.bar->click(ZSoftKey::LEFT);
    QVERIFY(window.menu->isVisible());
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QStringLiteral("Auswählen"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("Abbrechen"));
    window.bar->click(ZSoftKey::RIGHT);
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QStringLiteral("Menü"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("Beenden"));

    window.bar->click(ZSoftKey::RIGHT);
    QVERIFY(other->isVisible());
    QCOMPARE(window.bar->text(ZSoftKey::LEFT), QStringLiteral("Select"));
    QCOMPARE(window.bar->text(ZSoftKey::RIGHT), QStringLiteral("Cancel"));
    other->hide();
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstZSoftKey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zsoftkey.moc"
