// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop window that hosts every handset main widget as a page: one top-level window,
// the page shown last on top, its size and title, the close button, minimising, full screen
// and a native child's window id.

#include "CloseButton.h"
#include "core/DesktopMode.h"
#include "core/HandsetKeys.h"
#include "desktop/DesktopHost.h"
#include "handset/ZApplication.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZListBox.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSettingItem.h"
#include "handset/ZSoftKey.h"

#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

// A main window with a list and a soft-key bar, as the file dialog has, that counts what the
// desktop window tells it.
class Page final : public ZKbMainWidget
{
public:
    explicit Page(const QString &title = QString()) : ZKbMainWidget(3, nullptr, "ZMainWidget", 0)
    {
        list = new ZListBox(QStringLiteral("%I%M"), nullptr, 0, 40);
        for (const char *text : {"..", "a.mp3", "b.mp3"}) {
            auto *item = new ZSettingItem(list, QStringLiteral("%I%M"));
            item->appendSubItem(1, QString::fromLatin1(text), false);
            list->insertItem(item, -1, true);
        }
        setContentWidget(list);
        bar = new ZSoftKey(nullptr, this, this);
        bar->setText(ZSoftKey::LEFT, QStringLiteral("Menu"));
        setSoftKey(bar);
        setMainWidgetTitle(title);
    }

    ZListBox *list;
    ZSoftKey *bar;
    int closeRequests = 0;
    int minimisations = 0;

protected:
    // Counts and does nothing else, so the request itself cannot hide the page or the window, and
    // closeButtonGoesToTheTopPage() can check that both stay visible.
    void windowCloseRequested() override { ++closeRequests; }
    void windowMinimized() override { ++minimisations; }
};

// Looked up afresh on each call, because cleanup() destroys the window after each test; null while
// there is none.
DesktopHost *host()
{
    return DesktopHost::existing();
}

// The host is asked for after show(), and a null one gives false here instead of reaching the wait
// for exposure.
bool shownInHost(QWidget *page)
{
    page->show();
    return host() && QTest::qWaitForWindowExposed(host());
}

} // namespace

class TstDesktopHost final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onePageAtATime();
    void pagesFillTheWindow();
    void title_data();
    void title();
    void closeButtonGoesToTheTopPage();
    void minimisingTellsTheTopPageOnce();
    void doubleClickTogglesFullScreen_data();
    void doubleClickTogglesFullScreen();
    void fullScreenEndsWithTheVideo_data();
    void fullScreenEndsWithTheVideo();
    void nativeChildKeepsItsWindowId();
    void handsetModeHasNoHost();
};

// The mode has to be set before a page is built: onePageAtATime() expects a new page to be no
// window of its own even before show().
void TstDesktopHost::init()
{
    DesktopMode::set(DesktopMode::Mode::Desktop);
}

// Runs after the test function has returned, so pages on its stack are gone before the host is
// destroyed. The final check catches a window that a test left behind, which would disturb the
// list of top-level windows in another test.
void TstDesktopHost::cleanup()
{
    DesktopHost::destroy();
    DesktopMode::set(DesktopMode::Mode::Handset);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstDesktopHost::onePageAtATime()
{
    auto *lower = new Page(QStringLiteral("Files"));
    QVERIFY(!lower->isWindow());
    QVERIFY(shownInHost(lower));
    QVERIFY(QTest::qWaitForWindowActive(host()));
    // Kept to show at the end that the next page took over this very window, not one closed and
    // built anew.
    const WId id = host()->winId();
    QCOMPARE(host()->size(), QSize(DesktopHost::DefaultWidth, DesktopHost::DefaultHeight));
    lower->list->setCurrentItem(2);
    lower->list->setFocus();

    auto *upper = new Page(QStringLiteral("About"));
    upper->show();
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{host()});
    QCOMPARE(host()->currentPage(), upper);
    QCOMPARE(host()->pages(), (QVector<DesktopPage *>{lower, upper}));
    QVERIFY(upper->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(host()->childAt(host()->rect().center())->window(), host());
    QVERIFY(upper->isAncestorOf(host()->childAt(host()->rect().center())));

    // Keys go to the page on top; hiding it gives the keyboard back to the list below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(lower->list->currentItem(), 2);
    upper->hide();
    QCOMPARE(host()->currentPage(), lower);
    QCOMPARE(QApplication::focusWidget(), lower->list);
    QVERIFY(lower->isAncestorOf(host()->childAt(host()->rect().center())));

    // Deleting the last page leaves the window up until the event loop has run, so that the
    // next page can take its place; the window stays the same.
    delete upper;
    delete lower;
    QVERIFY(host()->isVisible());
    auto *next = new Page(QStringLiteral("Playing"));
    next->show();
    QTRY_COMPARE(host()->currentPage(), next);
    QVERIFY(host()->isVisible());
    QCOMPARE(host()->winId(), id);
    delete next;
    QTRY_VERIFY(!host()->isVisible());
}

void TstDesktopHost::pagesFillTheWindow()
{
    Page page;
    QVERIFY(shownInHost(&page));
    const int listHeight = page.list->height();
    host()->resize(800, 700);
    QTRY_COMPARE(page.geometry(), host()->rect());
    QCOMPARE(page.list->width(), 800);
    // The list takes the whole change in height, 700 minus the default, which means that the rest
    // of the page keeps its own. bottom() of a QRect is top + height - 1, so a bar on the lower
    // edge of 700 rows ends at 699.
    QCOMPARE(page.list->height(), listHeight + 700 - DesktopHost::DefaultHeight);
    QCOMPARE(page.bar->geometry().bottom(), 699);

    // The window never gets smaller than the handset's screen.
    host()->resize(100, 100);
    QTRY_COMPARE(page.size(), QSize(ZKbMainWidget::ScreenWidth, ZKbMainWidget::ScreenHeight));

    // The options menu stands on the page's soft-key bar across the page's whole width.
    host()->resize(800, 700);
    QTRY_COMPARE(page.width(), 800);
    // The 240 wide rectangle given here must not decide the width: once opened from the soft key,
    // the menu is 800 wide like the page. Its bottom() is its last row, so adding 1 gives the
    // first row of the bar.
    auto *menu = new ZOptionsMenu(QRect(0, 0, 240, 320), page.bar, nullptr, 0, 55);
    menu->insertItem(QStringLiteral("Play"), nullptr, nullptr, true, 0, 0, false, false, false);
    page.bar->setOptMenu(ZSoftKey::LEFT, menu);
    page.bar->click(ZSoftKey::LEFT);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->width(), 800);
    QCOMPARE(menu->geometry().bottom() + 1, page.bar->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(menu->geometry().left(), page.mapToGlobal(QPoint(0, 0)).x());
}

void TstDesktopHost::title_data()
{
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<QString>("desktopTitle"); // "-" leaves the desktop title unset
    QTest::addColumn<QString>("windowTitle");

    QTest::newRow("page title") << "Files"
                                << "-"
                                << "Files - Telvessa";
    QTest::newRow("no title") << ""
                              << "-"
                              << "Telvessa";
    QTest::newRow("the program's own name") << "Telvessa"
                                            << "-"
                                            << "Telvessa";
    QTest::newRow("desktop title wins") << "Files"
                                        << "clip.mkv"
                                        << "clip.mkv - Telvessa";
    QTest::newRow("empty desktop title") << "Files"
                                         << ""
                                         << "Telvessa";
}

void TstDesktopHost::title()
{
    QFETCH(QString, pageTitle);
    QFETCH(QString, desktopTitle);
    QFETCH(QString, windowTitle);

    Page lower(QStringLiteral("Below"));
    QVERIFY(shownInHost(&lower));
    Page page;
    page.show();
    // The page on top has no title yet, and that of the page below must not show through.
    QCOMPARE(host()->windowTitle(), QStringLiteral("Telvessa"));
    // Set while shown: the window follows.
    page.setMainWidgetTitle(pageTitle);
    // An empty desktop title is a case of its own: it overrides "Files" and leaves the program's
    // name alone, so "-" stands for not calling the setter.
    if (desktopTitle != QLatin1String("-"))
        page.setDesktopTitle(desktopTitle);
    QCOMPARE(host()->windowTitle(), windowTitle);

    page.hide();
    QCOMPARE(host()->windowTitle(), QStringLiteral("Below - Telvessa"));
}

void TstDesktopHost::closeButtonGoesToTheTopPage()
{
    Page lower;
    Page upper;
    QVERIFY(shownInHost(&lower));
    upper.show();
    // Through the platform window, as the window manager's close button arrives.
    QVERIFY(pressCloseButton(&upper));
    QCOMPARE(upper.closeRequests, 1);
    QCOMPARE(lower.closeRequests, 0);
    QVERIFY(host()->isVisible());
    QVERIFY(upper.isVisible());

    // The program's own close() is no close button: it closes the window.
    host()->close();
    QVERIFY(!host()->isVisible());
    QCOMPARE(upper.closeRequests, 1);
}

void TstDesktopHost::minimisingTellsTheTopPageOnce()
{
    Page lower;
    Page upper;
    QVERIFY(shownInHost(&lower));
    upper.show();
    host()->showMinimized();
    QTRY_COMPARE(upper.minimisations, 1);
    // The window is minimised already, so setting the state again must not count. Events are
    // processed first to let a second notice arrive before the counter is compared.
    host()->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    QCOMPARE(upper.minimisations, 1);

    host()->showNormal();
    upper.hide();
    host()->showMinimized();
    QTRY_COMPARE(lower.minimisations, 1);
    QCOMPARE(upper.minimisations, 1);
}

void TstDesktopHost::doubleClickTogglesFullScreen_data()
{
    QTest::addColumn<bool>("pageFullScreen");
    QTest::addColumn<bool>("toggles");

    QTest::newRow("full-screen page (video)") << true << true;
    QTest::newRow("page with a title and soft keys") << false << false;
}

void TstDesktopHost::doubleClickTogglesFullScreen()
{
    QFETCH(bool, pageFullScreen);
    QFETCH(bool, toggles);

    ZKbMainWidget page(3, nullptr, "ZMainWidget", 0);
    // Two kinds of full screen meet here: setFullScreenMode() concerns the page inside the window,
    // isWindowFullScreen() the window on the desktop. A double click changes the second, and only
    // if the first is on.
    page.setFullScreenMode(pageFullScreen, false);
    QVERIFY(shownInHost(&page));
    QCOMPARE(page.geometry(), host()->rect());

    QTest::mouseDClick(&page, Qt::LeftButton);
    QTRY_COMPARE(host()->isFullScreen(), toggles);
    QCOMPARE(page.isWindowFullScreen(), toggles);
    QTest::mouseDClick(&page, Qt::LeftButton);
    // In the row that does not toggle, the window is not full screen and this holds at once; in
    // the other the second double click has to lead back.
    QTRY_VERIFY(!host()->isFullScreen());

    // The page's own call works whatever the page shows.
    page.toggleWindowFullScreen();
    QTRY_VERIFY(host()->isFullScreen());
    page.setWindowFullScreen(false);
    QTRY_VERIFY(!host()->isFullScreen());
}

void TstDesktopHost::fullScreenEndsWithTheVideo_data()
{
    QTest::addColumn<bool>("nextIsVideo");
    QTest::addColumn<bool>("fullScreenAfter");

    QTest::newRow("the browser after a video: normal size") << false << false;
    QTest::newRow("the next video of a list: still full screen") << true << true;
}

void TstDesktopHost::fullScreenEndsWithTheVideo()
{
    QFETCH(bool, nextIsVideo);
    QFETCH(bool, fullScreenAfter);

    auto *video = new ZKbMainWidget(3, nullptr, "ZMainWidget", 0);
    video->setFullScreenMode(true, false);
    QVERIFY(shownInHost(video));
    // Size to return to: when the browser follows, the window must come back to it and not keep
    // the size of the screen.
    const QSize normal = host()->size();
    video->toggleWindowFullScreen();
    QTRY_VERIFY(host()->isFullScreen());

    // A run goes from the playback window to the next page without the event loop between.
    delete video;
    // The host has lost its last page while full screen and no events have run; whether it stays
    // so is settled by the mode of the page that comes next.
    ZKbMainWidget next(3, nullptr, "ZMainWidget", 0);
    next.setFullScreenMode(nextIsVideo, false);
    next.show();
    QTRY_COMPARE(host()->isFullScreen(), fullScreenAfter);
    if (!fullScreenAfter)
        QTRY_COMPARE(host()->size(), normal);
}

void TstDesktopHost::nativeChildKeepsItsWindowId()
{
    // The playback window's video area: a native child that another program draws into.
    ZKbMainWidget page(3, nullptr, "ZMainWidget", 0);
    page.setFullScreenMode(true, false);
    auto *video = new QWidget;
    // Gives the child a platform window of its own, and with it an id that can be handed to
    // another process. The id must outlive covering, full screen and resizing; if the window were
    // created again, the other program would draw into one that is gone.
    video->setAttribute(Qt::WA_NativeWindow);
    page.setContentWidget(video);
    QVERIFY(shownInHost(&page));
    const WId id = video->winId();
    QVERIFY(id != 0);
    QVERIFY(video->windowHandle());

    Page cover;
    cover.show();
    cover.hide();
    page.toggleWindowFullScreen();
    QTRY_VERIFY(host()->isFullScreen());
    page.toggleWindowFullScreen();
    host()->resize(900, 600);
    QTRY_COMPARE(video->width(), 900);
    QCOMPARE(video->winId(), id);
    // A native child makes its ancestors native as well, so the page has a window handle too and
    // the video must still hang below it.
    QCOMPARE(video->windowHandle()->parent(), page.windowHandle());
}

void TstDesktopHost::handsetModeHasNoHost()
{
    // Undoes what init() set, before the window is built: here the main widget is a top-level
    // window of the handset's screen size.
    DesktopMode::set(DesktopMode::Mode::Handset);
    ZKbMainWidget window(3, nullptr, "ZMainWidget", 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isWindow());
    QCOMPARE(window.size(), QSize(ZKbMainWidget::ScreenWidth, ZKbMainWidget::ScreenHeight));
    QCOMPARE(window.desktopHost(), nullptr);
    QCOMPARE(DesktopHost::existing(), nullptr);
    window.toggleWindowFullScreen();
    QVERIFY(!window.isFullScreen());
}

// Written out in place of a QTEST macro so that the tests run under a ZApplication; the
// application object has to exist before the first widget. Passing the arguments on keeps the
// command line options of Qt Test.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstDesktopHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktophost.moc"
