// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZListBox.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSettingItem.h"
#include "handset/ZSoftKey.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// Counts the soft-key clicks of one window.
struct Screen
{
    Screen()
    {
        bar = new ZSoftKey(nullptr, &window, &window);
        QObject::connect(bar, &ZSoftKey::leftClicked, [this] { clicks << QStringLiteral("left"); });
        QObject::connect(bar, &ZSoftKey::rightClicked,
                         [this] { clicks << QStringLiteral("right"); });
        bar->setText(ZSoftKey::LEFT, QStringLiteral("OK"));
        // A list, as in the file open dialog: F1 and F2 must come up through it.
        content = new ZListBox(QStringLiteral("%I%M"), nullptr, 0, 40);
        for (const char *text : {"..", "a.mp3"}) {
            auto *item = new ZSettingItem(content, QStringLiteral("%I%M"));
            item->appendSubItem(1, QString::fromLatin1(text), false);
            content->insertItem(item, -1, true);
        }
        content->setCurrentItem(1);
        window.setMainWidgetTitle(QStringLiteral("Title"));
        // The window becomes the parent of the list and the bar, so a Screen never deletes them
        // itself.
        window.setContentWidget(content);
        window.setSoftKey(bar);
    }

    // Looks the label up by object name; if the window named it otherwise, this would return null.
    QLabel *title() const { return window.findChild<QLabel *>(QStringLiteral("ZMainWidgetTitle")); }

    // Held by value, so it goes with the Screen and takes its child widgets along, which cleanup()
    // relies on.
    ZKbMainWidget window{3, nullptr, "ZMainWidget", 0};
    ZSoftKey *bar;
    ZListBox *content;
    QStringList clicks;
};

} // namespace

class TstZKbMainWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void softKeysByFunctionKeys_data();
    void softKeysByFunctionKeys();
    void f1OpensAndSelectsInTheMenu();
    void fullScreenMode_data();
    void fullScreenMode();
    void areasAndOwnership();
    void titleIsPlainText();
};

// Qt Test calls this after each test row, when the test's locals are gone. A top-level widget left
// at that point, hidden or not, is one that nobody freed.
void TstZKbMainWidget::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstZKbMainWidget::softKeysByFunctionKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("fromContent");
    QTest::addColumn<QStringList>("clicks");
    // Sent to the window, the key arrives with its handset code; ignored by a child, it comes
    // up with its Qt code.
    QTest::newRow("F1 on the window") << Qt::Key_F1 << false << QStringList{QStringLiteral("left")};
    QTest::newRow("F2 on the window")
        << Qt::Key_F2 << false << QStringList{QStringLiteral("right")};
    QTest::newRow("F1 from the content")
        << Qt::Key_F1 << true << QStringList{QStringLiteral("left")};
    QTest::newRow("F2 from the content")
        << Qt::Key_F2 << true << QStringList{QStringLiteral("right")};
    QTest::newRow("F3 is no soft key") << Qt::Key_F3 << false << QStringList{};
}

void TstZKbMainWidget::softKeysByFunctionKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, fromContent);
    QFETCH(QStringList, clicks);
    Screen screen;
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    QWidget *target = fromContent ? static_cast<QWidget *>(screen.content) : &screen.window;
    QTest::keyClick(target, key);
    // Comparing the whole list also catches a key that presses twice, once in the content and once
    // in the window.
    QCOMPARE(screen.clicks, clicks);
}

void TstZKbMainWidget::f1OpensAndSelectsInTheMenu()
{
    Screen screen;
    // The test never deletes the menu, so it must go with the screen for cleanup() to pass.
    auto *menu = new ZOptionsMenu(QRect(0, 0, 240, 320), screen.bar, nullptr, 0, 55);
    menu->insertItem(QStringLiteral("   PLAY"), nullptr, nullptr, true, 0, 0, false, false, false);
    // The two numbers agree within an entry, so the 1 expected from activated means EXIT whichever
    // of them is the id.
    menu->insertItem(QStringLiteral("   EXIT"), nullptr, nullptr, true, 1, 1, false, false, false);
    screen.bar->setOptMenu(ZSoftKey::LEFT, menu);
    QList<int> activated;
    QObject::connect(menu, &ZOptionsMenu::activated, [&](int id) { activated << id; });
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));

    // With a menu set on the left key, F1 opens it instead of emitting leftClicked.
    QTest::keyClick(&screen.window, Qt::Key_F1);
    QVERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Down);
    // Down has moved to EXIT; F1 on the window now picks that entry and closes the menu.
    QTest::keyClick(&screen.window, Qt::Key_F1);
    QVERIFY(!menu->isVisible());
    QCOMPARE(activated, QList<int>{1});

    QTest::keyClick(&screen.window, Qt::Key_F1);
    // F2 closes the reopened menu without picking, so activated still holds only the 1 from
    // before.
    QTest::keyClick(&screen.window, Qt::Key_F2);
    QVERIFY(!menu->isVisible());
    QCOMPARE(activated, QList<int>{1});
    // While the menu handles the keys, neither F1 nor F2 may show up as a soft-key click.
    QVERIFY(screen.clicks.isEmpty());
}

void TstZKbMainWidget::fullScreenMode_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("keepSoftKeys");
    QTest::addColumn<bool>("titleShown");
    QTest::addColumn<bool>("softKeysShown");
    // keepSoftKeys is false here, yet the bar is shown: the flag matters only in full screen.
    QTest::newRow("normal") << false << false << true << true;
    QTest::newRow("full screen") << true << false << false << false;
    QTest::newRow("full screen keeping the soft keys") << true << true << false << true;
}

void TstZKbMainWidget::fullScreenMode()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, keepSoftKeys);
    QFETCH(bool, titleShown);
    QFETCH(bool, softKeysShown);
    Screen screen;
    // Start from the other state, so the switch itself is what is tested.
    screen.window.setFullScreenMode(!fullScreen, !keepSoftKeys);
    // For the row "normal" the calls are (true, true), then (false, false), so the title has to
    // come back.
    screen.window.setFullScreenMode(fullScreen, keepSoftKeys);
    // isVisible() is false for children of a window not shown, so the checks have to wait for
    // this.
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));

    QCOMPARE(screen.window.isFullScreenMode(), fullScreen);
    QCOMPARE(screen.window.size(), QSize(ZKbMainWidget::ScreenWidth, ZKbMainWidget::ScreenHeight));
    QCOMPARE(screen.title()->isVisible(), titleShown);
    QCOMPARE(screen.bar->isVisible(), softKeysShown);
    QCOMPARE(screen.content->geometry().top(), titleShown ? screen.title()->height() : 0);
    // QRect::bottom() is the last row inside, so + 1 gives the first row below: without a bar, 319
    // + 1 = 320, the screen height.
    QCOMPARE(screen.content->geometry().bottom() + 1,
             ZKbMainWidget::ScreenHeight - (softKeysShown ? screen.bar->height() : 0));

    // Hidden soft keys do not answer F1.
    QTest::keyClick(&screen.window, Qt::Key_F1);
    QCOMPARE(screen.clicks, softKeysShown ? QStringList{QStringLiteral("left")} : QStringList{});
}

void TstZKbMainWidget::areasAndOwnership()
{
    // The playback window: no title, no content, full screen.
    {
        ZKbMainWidget playback(3, nullptr, "ZMainWidget", 0);
        playback.setFullScreenMode(true, false);
        playback.show();
        QVERIFY(QTest::qWaitForWindowExposed(&playback));
        QCOMPARE(playback.size(), QSize(240, 320));
        QCOMPARE(playback.getContentWidget(), nullptr);
        QCOMPARE(playback.softKey(), nullptr);
        QTest::keyClick(&playback, Qt::Key_F1); // no bar: nothing to press, nothing breaks
    }

    Screen screen;
    // A QPointer turns null when its object is deleted. No event loop runs between the replacement
    // and the check, so the old widget must be deleted at once.
    QPointer<ZListBox> oldContent = screen.content;
    QPointer<ZSoftKey> oldBar = screen.bar;
    auto *content = new QWidget;
    screen.window.setContentWidget(content);
    // screen.content now points to freed memory; after the next swap the same goes for screen.bar.
    QVERIFY(oldContent.isNull());
    QCOMPARE(screen.window.getContentWidget(), content);
    QCOMPARE(content->parentWidget(), &screen.window);

    auto *bar = new ZSoftKey(nullptr, nullptr, &screen.window);
    screen.window.setSoftKey(bar);
    QVERIFY(oldBar.isNull());
    QCOMPARE(screen.window.softKey(), bar);
    QCOMPARE(bar->parentWidget(), &screen.window);
}

void TstZKbMainWidget::titleIsPlainText()
{
    Screen screen;
    screen.window.setMainWidgetTitle(QStringLiteral("<b>x</b>"));
    QCOMPARE(screen.window.mainWidgetTitle(), QStringLiteral("<b>x</b>"));
    // The text would read back the same from a rich-text label, so the format is checked too.
    QCOMPARE(screen.title()->textFormat(), Qt::PlainText);

    // Without a title there is no title bar.
    screen.window.setMainWidgetTitle(QString());
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
    QVERIFY(!screen.title()->isVisible());
    // The hidden title gives its room to the content.
    QCOMPARE(screen.content->geometry().top(), 0);
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstZKbMainWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zkbmainwidget.moc"
