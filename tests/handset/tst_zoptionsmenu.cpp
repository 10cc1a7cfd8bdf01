// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSoftKey.h"

#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// What insertItem() is handed as the entry's picture.
enum class GivenPicture { Real, NullPointer, NullPixmap };

// Fills the whole square, so a test may sample whichever pixel it likes to recognise the picture.
// A QPixmap needs the application object, so this may only run once main() has built it.
QPixmap picture(const QColor &color, int size = 20)
{
    QPixmap pixmap(size, size);
    // The pixels of a new QPixmap are undefined until it is filled.
    pixmap.fill(color);
    return pixmap;
}

// A dialog's screen as the file open dialog builds it: title, content, soft-key bar and the
// options menu as a child of the bar.
struct Screen
{
    // Entry ids equal row numbers here, because the loop passes id both as the id and as the
    // insert position. With the default of 4, the ids are 0 to 3, and entry 2 is the one without a
    // picture. The tests rely on this when they use an id and a row interchangeably.
    explicit Screen(int entries = 4)
    {
        window.setMainWidgetTitle(QStringLiteral("Files"));
        // Created without a parent, so the window has to adopt it; otherwise cleanup() would find
        // it among the top-level widgets.
        window.setContentWidget(new QWidget);
        bar = new ZSoftKey(nullptr, &window, &window);
        menu = new ZOptionsMenu(QRect(0, 0, 240, 320), bar, nullptr, 0, 55);
        // Lives only until the constructor returns, while the entries are drawn later, so the menu
        // must not hold on to the pointer it is given.
        const QPixmap play = picture(Qt::green);
        for (int id = 0; id < entries; ++id)
            menu->insertItem(QStringLiteral("   entry %1").arg(id), nullptr,
                             id == 2 ? nullptr : &play, true, id, id, false, false, false);
        bar->setText(ZSoftKey::LEFT, QStringLiteral("MENU"));
        bar->setText(ZSoftKey::RIGHT, QStringLiteral("EXIT"));
        // The left key's text changes while the menu is open; this is the text the tests expect
        // back once it has closed.
        bar->setTextForOptMenuHide(QStringLiteral("MENU"));
        bar->setOptMenu(ZSoftKey::LEFT, menu);
        window.setCSTWidget(bar);
    }

    // Returns false if the window is not exposed in time. Callers wrap it in QVERIFY themselves,
    // since a QVERIFY in here would only leave this helper and not the test.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Held by value, so the end of a test function destroys it. The bar and the menu are plain
    // pointers that nobody deletes; they go down with the window's widget tree.
    ZKbMainWidget window{3, nullptr, "ZMainWidget", 0};
    ZSoftKey *bar;
    ZOptionsMenu *menu;
};

} // namespace

// Stands for a dialog: its slots are private, as the program's are.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Keeps a reference, so the Screen has to outlive the receiver. The tests declare the Screen
    // first, which makes it the last of the two to be destroyed.
    explicit Receiver(Screen &screen) : m_screen(screen) {}

    QStringList calls;
    QList<int> ids;
    bool menuOpenAtCall = false;
    bool popupActiveAtCall = false;
    QString leftTextAtCall;

private slots:
    // Being private does not stop a connection by SLOT() text, because the lookup goes through the
    // meta-object and not through C++ access rules.
    void play() { record(QStringLiteral("play")); }
    void withId(int id)
    {
        ids << id;
        record(QStringLiteral("withId"));
    }

private:
    // Takes the state of menu, popup and soft key at the moment of the call. Looking after the key
    // press has returned would prove nothing about the order, as the menu is closed by then in
    // either case.
    void record(const QString &call)
    {
        calls << call;
        menuOpenAtCall = m_screen.menu->isVisible();
        popupActiveAtCall = QApplication::activePopupWidget() != nullptr;
        leftTextAtCall = m_screen.bar->text(ZSoftKey::LEFT);
    }

    Screen &m_screen;
};

// QtTest runs the private slots by name: a function with a matching _data() partner runs once per
// row, and cleanup() runs after each of those runs. Rows therefore share no widgets; each run
// builds its own.
class TstZOptionsMenu : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void insertItemPicture_data();
    void insertItemPicture();
    void insertOrderAndIds();
    void pictureIsCopied();
    void checkMarks();
    void connectItem_data();
    void connectItem();
    void slotRunsAfterMenuClosed();
    void keys_data();
    void keys();
    void placement_data();
    void placement();
    void emptyMenuDoesNotOpen();
    void mouse_data();
    void mouse();
};

// Runs after the test function has returned and its local widgets are gone, so a top-level widget
// still listed here was leaked by that test. A widget that was meant to get a parent and did not
// shows up the same way.
void TstZOptionsMenu::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// A missing pointer and a pointer to an empty pixmap must end in the same result: an entry without
// a picture.
void TstZOptionsMenu::insertItemPicture_data()
{
    QTest::addColumn<GivenPicture>("given");
    QTest::addColumn<bool>("hasPixmap");
    QTest::newRow("with picture") << GivenPicture::Real << true;
    QTest::newRow("null pointer") << GivenPicture::NullPointer << false;
    QTest::newRow("null picture") << GivenPicture::NullPixmap << false;
}

void TstZOptionsMenu::insertItemPicture()
{
    QFETCH(GivenPicture, given);
    QFETCH(bool, hasPixmap);
    ZOptionsMenu menu(QRect(0, 0, 240, 320), nullptr, nullptr, 0, 55);
    const QPixmap real = picture(Qt::blue);
    const QPixmap null;
    const QPixmap *pixmap = given == GivenPicture::Real          ? &real
                            : given == GivenPicture::NullPointer ? nullptr
                                                                 : &null;
    // The text carries leading spaces and markup on purpose: it has to come back unchanged,
    // neither trimmed nor interpreted.
    const int id = menu.insertItem(QStringLiteral("   <b>PLAY</b>"), nullptr, pixmap, true, 0, 0,
                                   false, false, false);
    QCOMPARE(id, 0);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.text(0), QStringLiteral("   <b>PLAY</b>"));
    QCOMPARE(menu.hasPixmap(0), hasPixmap);
}

// Follows the row order through four inserts, written as ids: 5 at position -1 gives [5]; an
// automatic id at position 0 gives [6, 5]; 2 at position 1 gives [6, 2, 5]; 9 at position 42 gives
// [6, 2, 5, 9]. A position of -1 or one past the end appends.
void TstZOptionsMenu::insertOrderAndIds()
{
    ZOptionsMenu menu(QRect(0, 0, 240, 320), nullptr, nullptr, 0, 55);
    QCOMPARE(
        menu.insertItem(QStringLiteral("five"), nullptr, nullptr, true, 5, -1, false, false, false),
        5);
    // An id of -1 asks the menu to choose one. With 5 taken it returns 6, so the new id cannot
    // clash with the existing one.
    QCOMPARE(
        menu.insertItem(QStringLiteral("auto"), nullptr, nullptr, true, -1, 0, false, false, false),
        6);
    QCOMPARE(
        menu.insertItem(QStringLiteral("two"), nullptr, nullptr, true, 2, 1, false, false, false),
        2);
    QCOMPARE(
        menu.insertItem(QStringLiteral("end"), nullptr, nullptr, true, 9, 42, false, false, false),
        9);
    const QList<int> order{menu.idAt(0), menu.idAt(1), menu.idAt(2), menu.idAt(3)};
    QCOMPARE(order, (QList<int>{6, 2, 5, 9}));
    // One past the last row; -1 means that no entry is there.
    QCOMPARE(menu.idAt(4), -1);
    // text() takes an id, not a row: row 2 holds id 5, yet the answer is the text of id 2. An id
    // that does not exist, such as 7, gives a null string.
    QCOMPARE(menu.text(2), QStringLiteral("two"));
    QCOMPARE(menu.text(7), QString());
}

void TstZOptionsMenu::pictureIsCopied()
{
    // The dialog loads one picture object again before each entry.
    ZOptionsMenu menu(QRect(0, 0, 240, 320), nullptr, nullptr, 0, 55);
    QPixmap shared = picture(Qt::red);
    menu.insertItem(QStringLiteral("first"), nullptr, &shared, true, 0, 0, false, false, false);
    // Changes the object that the first entry was given. Had the menu stored the pointer, both
    // entries would turn blue here and lose their picture at the reset below.
    shared.fill(Qt::blue);
    menu.insertItem(QStringLiteral("second"), nullptr, &shared, true, 1, 1, false, false, false);
    shared = QPixmap();

    QCOMPARE(menu.pixmap(0).toImage().pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(menu.pixmap(1).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

// Compares the painted mark column before, during and after checking. The flag alone would not
// show whether the mark is drawn, or whether it is removed again without leaving traces.
void TstZOptionsMenu::checkMarks()
{
    Screen screen;
    QVERIFY(screen.show());
    screen.menu->popup();
    const QRect row = screen.menu->itemRect(2);
    // Without a real row the images below would not cover the entry, and comparing them would
    // prove nothing.
    QVERIFY(!row.isEmpty());
    // The check mark lives left of the picture column.
    const QRect markColumn(row.left(), row.top(), 22, row.height());
    const QImage unchecked = screen.menu->grab(markColumn).toImage();
    QVERIFY(!screen.menu->isItemChecked(2));

    screen.menu->setItemChecked(2, true);
    QVERIFY(screen.menu->isItemChecked(2));
    QVERIFY(!screen.menu->isItemChecked(1));
    QVERIFY(screen.menu->grab(markColumn).toImage() != unchecked);

    screen.menu->setItemChecked(2, false);
    QVERIFY(!screen.menu->isItemChecked(2));
    QCOMPARE(screen.menu->grab(markColumn).toImage(), unchecked);

    // Setting the mark on an unknown id has to be ignored and must not create a state that can be
    // read back.
    screen.menu->setItemChecked(99, true);
    QVERIFY(!screen.menu->isItemChecked(99));
    screen.menu->hide();
}

void TstZOptionsMenu::connectItem_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("private slot") << 1 << QByteArray(SLOT(play())) << true
                                  << QStringList{QStringLiteral("play")} << QList<int>{};
    QTest::newRow("slot taking the id") << 3 << QByteArray(SLOT(withId(int))) << true
                                        << QStringList{QStringLiteral("withId")} << QList<int>{3};
    // Written by hand to keep the inner spaces. The leading 1 is the code that SLOT() puts before
    // a signature, and the rest must be normalised to withId(int) before it can match.
    QTest::newRow("signature in loose spelling")
        << 3 << QByteArray("1withId( int )") << true << QStringList{QStringLiteral("withId")}
        << QList<int>{3};
    QTest::newRow("unknown slot") << 1 << QByteArray(SLOT(noSuchSlot())) << false << QStringList{}
                                  << QList<int>{};
    // Receiver has a withId, but only for int, so matching the name alone is not enough.
    QTest::newRow("slot with the wrong parameter")
        << 1 << QByteArray(SLOT(withId(QString))) << false << QStringList{} << QList<int>{};
    QTest::newRow("unknown entry")
        << 42 << QByteArray(SLOT(play())) << false << QStringList{} << QList<int>{};
}

void TstZOptionsMenu::connectItem()
{
    QFETCH(int, id);
    QFETCH(QByteArray, member);
    QFETCH(bool, connected);
    QFETCH(QStringList, calls);
    QFETCH(QList<int>, ids);
    Screen screen;
    Receiver receiver(screen);
    // The warning is expected only if the entry exists but the slot does not fit: id 1 is below
    // the count of 4, id 42 is not. It must be announced before the call, and QtTest fails the run
    // if an announced message never arrives.
    if (!connected && id < screen.menu->count())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no usable slot")));
    QCOMPARE(screen.menu->connectItem(id, &receiver, member.constData()), connected);

    // Also runs for the rejected rows, so activating an entry whose connection failed, or the
    // unknown id 42, must call nothing.
    screen.menu->activateItem(id);
    screen.menu->activateItem(0); // no slot there: nothing is called
    QCOMPARE(receiver.calls, calls);
    QCOMPARE(receiver.ids, ids);
}

// Pins the order on activation: the menu closes, the popup is released and the soft key gets its
// text back, and only then does the connected slot run. A slot that opens another window depends
// on finding no active popup.
void TstZOptionsMenu::slotRunsAfterMenuClosed()
{
    Screen screen;
    Receiver receiver(screen);
    QVERIFY(screen.show());
    QVERIFY(screen.menu->connectItem(0, &receiver, SLOT(play())));
    QSignalSpy activated(screen.menu, &ZOptionsMenu::activated);
    QVERIFY(activated.isValid());
    screen.bar->click(ZSoftKey::LEFT);
    QVERIFY(screen.menu->isVisible());
    QCOMPARE(screen.bar->text(ZSoftKey::LEFT), QStringLiteral("Select"));
    // Pressing the soft key only opens the menu; the highlighted first entry must not be activated
    // by the same click.
    QCOMPARE(activated.count(), 0);

    QTest::keyClick(screen.menu, Qt::Key_Return);
    QCOMPARE(receiver.calls, QStringList{QStringLiteral("play")});
    QVERIFY(!receiver.menuOpenAtCall);
    QVERIFY(!receiver.popupActiveAtCall);
    QCOMPARE(receiver.leftTextAtCall, QStringLiteral("MENU"));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
}

// The menu opens with entry 0 highlighted, and ids equal rows. Four times Down thus goes 1, 2, 3
// and back to 0. The keys that close the menu stand last in their lists, so no key is sent to a
// closed menu.
void TstZOptionsMenu::keys_data()
{
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<bool>("disableSecond");
    QTest::addColumn<QList<int>>("activatedIds");
    QTest::addColumn<bool>("open");

    const auto keys = [](std::initializer_list<Qt::Key> list) {
        QTestEventList events;
        for (const Qt::Key key : list)
            events.addKeyClick(key);
        return events;
    };
    QTest::newRow("Return activates the first")
        << keys({Qt::Key_Return}) << false << QList<int>{0} << false;
    QTest::newRow("Down, Return activates the second")
        << keys({Qt::Key_Down, Qt::Key_Return}) << false << QList<int>{1} << false;
    QTest::newRow("Up from the first wraps to the last")
        << keys({Qt::Key_Up, Qt::Key_Return}) << false << QList<int>{3} << false;
    QTest::newRow("Down past the last wraps to the first")
        << keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}) << false
        << QList<int>{0} << false;
    // F1 acts like Return and F2, further down, like Escape.
    QTest::newRow("F1 activates the highlighted")
        << keys({Qt::Key_Down, Qt::Key_F1}) << false << QList<int>{1} << false;
    QTest::newRow("Escape closes")
        << keys({Qt::Key_Down, Qt::Key_Escape}) << false << QList<int>{} << false;
    QTest::newRow("F2 closes") << keys({Qt::Key_F2}) << false << QList<int>{} << false;
    QTest::newRow("Down skips a disabled entry")
        << keys({Qt::Key_Down, Qt::Key_Return}) << true << QList<int>{2} << false;
    // Entry 1 is disabled, so Down moves from 0 to 2 and Up has to pass over 1 again to reach 0.
    QTest::newRow("Up skips a disabled entry")
        << keys({Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}) << true << QList<int>{0} << false;
    QTest::newRow("other keys keep it open")
        << keys({Qt::Key_A, Qt::Key_Left, Qt::Key_5}) << false << QList<int>{} << true;
}

void TstZOptionsMenu::keys()
{
    QFETCH(QTestEventList, events);
    QFETCH(bool, disableSecond);
    QFETCH(QList<int>, activatedIds);
    QFETCH(bool, open);
    Screen screen;
    QVERIFY(screen.show());
    screen.menu->setItemEnabled(1, !disableSecond);
    QSignalSpy activated(screen.menu, &ZOptionsMenu::activated);
    QSignalSpy hidden(screen.menu, &ZOptionsMenu::aboutToHide);
    QVERIFY(activated.isValid());
    QVERIFY(hidden.isValid());
    screen.menu->popup();
    QCOMPARE(screen.menu->currentId(), 0);

    events.simulate(screen.menu);
    QList<int> ids;
    for (const QList<QVariant> &call : activated)
        ids << call.at(0).toInt();
    QCOMPARE(ids, activatedIds);
    QCOMPARE(screen.menu->isVisible(), open);
    // One close announces itself exactly once, whether by activation or by cancelling. The count
    // has to be read before the hide() below, which closes the menu in the row that leaves it
    // open.
    QCOMPARE(hidden.count(), open ? 0 : 1);
    screen.menu->hide();
}

void TstZOptionsMenu::placement_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("four entries") << 4;
    QTest::newRow("more entries than fit") << 30;
}

// The menu spans the screen width and stands directly on the soft-key bar, growing upwards at most
// to the window's top edge. With 30 entries it hits that limit and has to scroll.
void TstZOptionsMenu::placement()
{
    QFETCH(int, entries);
    Screen screen(entries);
    QVERIFY(screen.show());
    screen.menu->popup();
    QVERIFY(screen.menu->isVisible());

    const QRect menu = screen.menu->geometry();
    const QPoint window = screen.window.mapToGlobal(QPoint(0, 0));
    const int barTop = screen.bar->mapToGlobal(QPoint(0, 0)).y();
    QCOMPARE(menu.left(), window.x());
    QCOMPARE(menu.width(), ZKbMainWidget::ScreenWidth);
    // QRect::bottom() is the last row inside the rectangle, so a menu touching the bar ends one
    // pixel above it.
    QCOMPARE(menu.bottom() + 1, barTop);
    QVERIFY(menu.top() >= window.y());
    QVERIFY(menu.height() <= screen.menu->sizeHint().height());

    // The highlight stays in view however far it moves.
    QTest::keyClick(screen.menu, Qt::Key_Up);
    QCOMPARE(screen.menu->currentId(), entries - 1);
    QVERIFY(!screen.menu->itemRect(entries - 1).isEmpty());
    QVERIFY(screen.menu->rect().contains(screen.menu->itemRect(entries - 1)));
    screen.menu->hide();
}

// With no entries the key press must leave no trace: no aboutToShow signal, and no switch to the
// text of an open menu.
void TstZOptionsMenu::emptyMenuDoesNotOpen()
{
    Screen screen(0);
    QVERIFY(screen.show());
    QSignalSpy shown(screen.menu, &ZOptionsMenu::aboutToShow);
    QVERIFY(shown.isValid());
    screen.bar->click(ZSoftKey::LEFT);
    QVERIFY(!screen.menu->isVisible());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(screen.bar->text(ZSoftKey::LEFT), QStringLiteral("MENU"));
}

void TstZOptionsMenu::mouse_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("activatedIds");
    QTest::newRow("click on an entry activates it") << "entry 2" << QList<int>{2};
    QTest::newRow("click on the content closes") << "content" << QList<int>{};
    // Nothing has moved the highlight, so selecting picks entry 0.
    QTest::newRow("click on the left soft key selects") << "left key" << QList<int>{0};
    QTest::newRow("click on the right soft key cancels") << "right key" << QList<int>{};
}

void TstZOptionsMenu::mouse()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, activatedIds);
    Screen screen;
    QVERIFY(screen.show());
    QSignalSpy activated(screen.menu, &ZOptionsMenu::activated);
    QVERIFY(activated.isValid());
    screen.menu->popup();

    QPoint global;
    if (target == QLatin1String("entry 2"))
        global = screen.menu->mapToGlobal(screen.menu->itemRect(2).center());
    else if (target == QLatin1String("content"))
        global = screen.window.mapToGlobal(QPoint(120, 30));
    else
        global = screen.bar->mapToGlobal(
            QPoint(target == QLatin1String("left key") ? 10 : 230, screen.bar->height() / 2));
    // The popup holds the mouse, so every click reaches it first.
    QTest::mouseClick(screen.menu, Qt::LeftButton, {}, screen.menu->mapFromGlobal(global));

    QList<int> ids;
    for (const QList<QVariant> &call : activated)
        ids << call.at(0).toInt();
    QCOMPARE(ids, activatedIds);
    QVERIFY(!screen.menu->isVisible());
    QCOMPARE(screen.bar->text(ZSoftKey::LEFT), QStringLiteral("MENU"));
}

// The application object comes first, since widgets and pixmaps cannot be created without it. The
// result of qExec() becomes the exit code, which is 0 only if nothing failed.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstZOptionsMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zoptionsmenu.moc"
