// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/HandsetKeys.h"
#include "handset/ZApplication.h"
#include "handset/ZListBox.h"
#include "handset/ZSettingItem.h"

#include <QFontMetrics>
#include <QPointer>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// QTest knows only Qt's own key codes; handset codes go in as plain key events.
void sendHandsetKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

ZSettingItem *makeItem(ZListBox *list, const QString &text, const QPixmap &icon = QPixmap())
{
    auto *item = new ZSettingItem(list, QStringLiteral("%I%M"));
    // Without an icon slot 0 stays unset; showsPlainTextAndIcon() relies on that to get no
    // decoration at all.
    if (!icon.isNull())
        item->setPixmap(0, icon);
    item->appendSubItem(1, text, false);
    return item;
}

void fill(ZListBox *list, const QStringList &texts, const QPixmap &icon = QPixmap())
{
    for (const QString &text : texts)
        list->insertItem(makeItem(list, text, icon), -1, true);
}

QStringList texts(const ZListBox *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->getSubItemText(1, 0);
    return result;
}

// Takes the first argument of each emission, in order, so that a test checks the number of signals
// and their rows in one comparison.
QList<int> rows(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &call : spy)
        result << call.at(0).toInt();
    return result;
}

// Every call fills a new pixmap, so the result shares its data with no other until someone copies
// it.
QPixmap marker()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Gives every entry a copy of tracer in a slot the list never draws: once all entries are
// freed, tracer is the only holder of its picture again (isDetached()).
void trace(ZListBox *list, const QPixmap &tracer)
{
    // Only the entries present now get a copy. Entries added by a later refill do not hold the
    // tracer, so isDetached() speaks for the old ones alone.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setPixmap(3, tracer);
}

} // namespace

// Each test builds its own list, drives it by calls, keys or mouse, and compares entries, current
// row or recorded signals. Two signals are kept apart throughout: highlighted follows a change of
// the current row, selected follows Return or a double click. The hardest cases are slots that
// clear, refill or delete the list while it is still emitting.
class TstZListBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void insertPositions_data();
    void insertPositions();
    void insertOnTopKeepsCurrentEntry();
    void setCurrentItemEmitsOnChange();
    void keys_data();
    void keys();
    void noCurrentEntryUntilAsked();
    void mouseClicks();
    void refillFromOwnSignal_data();
    void refillFromOwnSignal();
    void doubleClickAfterRefillSelectsNothing();
    void deleteFromOwnSignal();
    void showsPlainTextAndIcon();
    void changesAfterInsertAreShown();
    void rowsOnDemand();
};

// Runs after each test row, once the test's own list is gone, so a top-level widget found here
// outlived its test.
void TstZListBox::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstZListBox::insertPositions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("-1 appends") << -1
                                << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c"), QStringLiteral("new")};
    QTest::newRow("0 puts on top") << 0
                                   << QStringList{QStringLiteral("new"), QStringLiteral("a"),
                                                  QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("middle") << 2
                            << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("new"), QStringLiteral("c")};
    QTest::newRow("index of count appends")
        << 3
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("new")};
    QTest::newRow("past the end appends")
        << 99
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("new")};
    // -1 is not special: other negative indexes append as well.
    QTest::newRow("other negative appends")
        << -7
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("new")};
}

void TstZListBox::insertPositions()
{
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    fill(&list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ZSettingItem *item = makeItem(&list, QStringLiteral("new"));
    list.insertItem(item, index, true);
    QCOMPARE(texts(&list), expected);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.model()->rowCount(), 4);
    // The list must keep the very item it was given, not a copy. In the row "middle", indexOf
    // gives 2.
    QCOMPARE(list.item(int(expected.indexOf(QStringLiteral("new")))), item);
    QCOMPARE(list.item(-1), nullptr);
    QCOMPARE(list.item(4), nullptr);

    // An item already in the list is not taken twice.
    list.insertItem(item, 0, true);
    QCOMPARE(list.count(), 4);
}

void TstZListBox::insertOnTopKeepsCurrentEntry()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    fill(&list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.setCurrentItem(1);
    // The entry is remembered by pointer, because its row number goes from 1 to 2 when ".." is put
    // on top.
    ZSettingItem *current = list.item(1);
    QSignalSpy highlighted(&list, &ZListBox::highlighted);
    // An invalid spy would stay at 0 and let the last check pass without proving anything.
    QVERIFY(highlighted.isValid());

    list.insertItem(makeItem(&list, QStringLiteral("..")), 0, true);
    QCOMPARE(list.item(0)->getSubItemText(1, 0), QStringLiteral(".."));
    QCOMPARE(list.item(list.currentItem()), current);
    // The row number changed but the entry did not, so listeners hear nothing.
    QCOMPARE(highlighted.count(), 0);
}

void TstZListBox::setCurrentItemEmitsOnChange()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    fill(&list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QSignalSpy highlighted(&list, &ZListBox::highlighted);
    QVERIFY(highlighted.isValid());
    QCOMPARE(list.currentItem(), -1);

    list.setCurrentItem(2);
    QCOMPARE(list.currentItem(), 2);
    QCOMPARE(rows(highlighted), QList<int>{2});

    // None of the three calls may change or emit anything: row 2 is current already, 3 is one past
    // the last row, and -1 does not clear the current entry.
    list.setCurrentItem(2);
    list.setCurrentItem(3);
    list.setCurrentItem(-1);
    QCOMPARE(list.currentItem(), 2);
    QCOMPARE(highlighted.count(), 1);

    // Clearing drops the current row to -1 without emitting highlighted, so the count stays at 1.
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.currentItem(), -1);
    QCOMPARE(highlighted.count(), 1);
}

void TstZListBox::keys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QTestEventList>("events");
    // 0 means that no handset code is sent.
    QTest::addColumn<int>("handsetKey");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("highlightedRows");
    QTest::addColumn<QList<int>>("selectedRows");

    QTestEventList down;
    down.addKeyClick(Qt::Key_Down);
    QTestEventList up;
    up.addKeyClick(Qt::Key_Up);
    QTestEventList ret;
    ret.addKeyClick(Qt::Key_Return);
    QTestEventList enter;
    enter.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    const QTestEventList none;
    QTestEventList downTwiceReturn;
    downTwiceReturn.addKeyClick(Qt::Key_Down);
    downTwiceReturn.addKeyClick(Qt::Key_Down);
    downTwiceReturn.addKeyClick(Qt::Key_Return);

    // From -1, Down goes to row 0 and not to row 1, and Up does not wrap to the last row.
    QTest::newRow("Down without current takes the first")
        << -1 << down << 0 << 0 << QList<int>{0} << QList<int>{};
    QTest::newRow("Up without current takes the first")
        << -1 << up << 0 << 0 << QList<int>{0} << QList<int>{};
    QTest::newRow("Down moves one") << 1 << down << 0 << 2 << QList<int>{2} << QList<int>{};
    QTest::newRow("Up moves one") << 2 << up << 0 << 1 << QList<int>{1} << QList<int>{};
    // No wrapping and no signal at either end: the row stays, so highlighted has nothing to
    // report.
    QTest::newRow("Up on the first stays") << 0 << up << 0 << 0 << QList<int>{} << QList<int>{};
    QTest::newRow("Down on the last stays") << 3 << down << 0 << 3 << QList<int>{} << QList<int>{};
    QTest::newRow("Return selects the current")
        << 1 << ret << 0 << 1 << QList<int>{} << QList<int>{1};
    QTest::newRow("keypad Enter selects the current")
        << 2 << enter << 0 << 2 << QList<int>{} << QList<int>{2};
    QTest::newRow("Return without current selects nothing")
        << -1 << ret << 0 << -1 << QList<int>{} << QList<int>{};
    QTest::newRow("handset Return code selects")
        << 0 << none << HandsetKey::Return << 0 << QList<int>{} << QList<int>{0};
    QTest::newRow("handset Down code moves")
        << 0 << none << HandsetKey::Down << 1 << QList<int>{1} << QList<int>{};
    // Row 0 goes to 1, then 2, with one highlighted each; Return then selects 2 without another
    // highlighted.
    QTest::newRow("Down, Down, Return")
        << 0 << downTwiceReturn << 0 << 2 << QList<int>{1, 2} << QList<int>{2};
}

void TstZListBox::keys()
{
    QFETCH(int, start);
    QFETCH(QTestEventList, events);
    QFETCH(int, handsetKey);
    QFETCH(int, current);
    QFETCH(QList<int>, highlightedRows);
    QFETCH(QList<int>, selectedRows);

    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    fill(&list,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // The start row is set before the spies exist, so its own highlighted signal is not counted. A
    // start of -1 leaves the fresh list without a current row.
    list.setCurrentItem(start);
    QSignalSpy highlighted(&list, &ZListBox::highlighted);
    QSignalSpy selected(&list, &ZListBox::selected);
    QVERIFY(highlighted.isValid());
    QVERIFY(selected.isValid());
    QCOMPARE(highlighted.count(), 0);
    QCOMPARE(selected.count(), 0);

    events.simulate(&list);
    if (handsetKey)
        sendHandsetKey(&list, handsetKey);
    QCOMPARE(list.currentItem(), current);
    QCOMPARE(rows(highlighted), highlightedRows);
    QCOMPARE(rows(selected), selectedRows);
}

void TstZListBox::noCurrentEntryUntilAsked()
{
    QWidget window;
    auto *list = new ZListBox(QStringLiteral("%I%M"), &window, 0, 40);
    QSignalSpy highlighted(list, &ZListBox::highlighted);
    QVERIFY(highlighted.isValid());
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    window.show();
    // Only a widget in the active window gets the keyboard focus, so activation is awaited before
    // setFocus().
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());

    // A list view would make the first row current on focus; the handset list does not.
    QCOMPARE(list->currentItem(), -1);
    QCOMPARE(highlighted.count(), 0);
}

void TstZListBox::mouseClicks()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    // The height leaves free room under three rows, which the click at y = 190 needs.
    list.resize(240, 200);
    fill(&list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &ZListBox::clicked);
    QSignalSpy selected(&list, &ZListBox::selected);
    QSignalSpy highlighted(&list, &ZListBox::highlighted);
    QVERIFY(clicked.isValid());
    QVERIFY(selected.isValid());
    QVERIFY(highlighted.isValid());
    // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // list itself.
    const QPoint third = list.visualRect(list.model()->index(2, 0)).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<ZSettingItem *>(), list.item(2));
    QCOMPARE(rows(highlighted), QList<int>{2});
    QCOMPARE(selected.count(), 0);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(rows(selected), QList<int>{2});

    // Below the last entry there is nothing to click.
    const int clicks = int(clicked.count());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, 190));
    QCOMPARE(clicked.count(), clicks);
}

void TstZListBox::refillFromOwnSignal_data()
{
    // The text steers both the connection and the event in the test. "double click" matches none
    // of the comparisons and ends in the else branches: connected to selected, driven by the
    // mouse.
    QTest::addColumn<QString>("signal");
    QTest::newRow("selected by Return") << QStringLiteral("selected");
    QTest::newRow("highlighted by Down") << QStringLiteral("highlighted");
    QTest::newRow("clicked by mouse") << QStringLiteral("clicked");
    QTest::newRow("selected by double click") << QStringLiteral("double click");
}

// What the file browser does: a slot of the list's own signal clears the list and lists
// another folder. The items of the old listing must outlive the emission, then be freed.
void TstZListBox::refillFromOwnSignal()
{
    QFETCH(QString, signal);
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    list.resize(240, 200);
    QPixmap tracer = marker();
    fill(&list, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    trace(&list, tracer);
    list.setCurrentItem(0);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Only the first call refills. In the highlighted case setCurrentItem(1) inside the slot emits
    // highlighted again, and without the count the slot would call itself without end.
    int refills = 0;
    bool oldAliveInSlot = false;
    QString clickedText;
    const auto refill = [&] {
        if (refills++ > 0)
            return;
        list.clear();
        // Read after clear() but still inside the emission: the old items must hold their copies
        // of tracer at this moment.
        oldAliveInSlot = !tracer.isDetached();
        fill(&list, {QStringLiteral(".."), QStringLiteral("x"), QStringLiteral("y")});
        list.setCurrentItem(1);
    };
    if (signal == QLatin1String("highlighted"))
        connect(&list, &ZListBox::highlighted, &list, refill);
    else if (signal == QLatin1String("clicked"))
        connect(&list, &ZListBox::clicked, &list, [&](ZSettingItem *item) {
            refill();
            // The clicked item was taken out above and must still be readable.
            clickedText = item->getSubItemText(1, 0);
        });
    else
        connect(&list, &ZListBox::selected, &list, refill);

    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    if (signal == QLatin1String("selected"))
        QTest::keyClick(&list, Qt::Key_Return);
    else if (signal == QLatin1String("highlighted"))
        QTest::keyClick(&list, Qt::Key_Down);
    else if (signal == QLatin1String("clicked"))
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    else {
        // A real double click: press and release, then the double click on the same entry.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    }

    QVERIFY(refills >= 1);
    QVERIFY(oldAliveInSlot);
    // The new items carry no tracer, so this holds only if each of the old three was freed.
    QVERIFY(tracer.isDetached());
    QCOMPARE(texts(&list),
             (QStringList{QStringLiteral(".."), QStringLiteral("x"), QStringLiteral("y")}));
    // The row set in the slot must survive whatever the list still does with the event.
    QCOMPARE(list.currentItem(), 1);
    if (signal == QLatin1String("clicked"))
        QCOMPARE(clickedText, QStringLiteral("b"));

    // The refilled list works as a fresh one.
    QSignalSpy selected(&list, &ZListBox::selected);
    QVERIFY(selected.isValid());
    // The slots are still connected, but refills is above 0, so refill() returns at once. Down
    // moves from x in row 1 to y in row 2, and Return selects that.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(rows(selected), QList<int>{2});
}

// A folder opens on its first click; the rest of that double click lands on the new listing and
// must not open or play whatever now lies under the pointer.
void TstZListBox::doubleClickAfterRefillSelectsNothing()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    list.resize(240, 200);
    fill(&list, {QStringLiteral(".."), QStringLiteral("Folder"), QStringLiteral("c")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    connect(&list, &ZListBox::clicked, &list, [&list] {
        list.clear();
        fill(&list, {QStringLiteral(".."), QStringLiteral("inner.mp3")});
    });
    QSignalSpy selected(&list, &ZListBox::selected);
    QVERIFY(selected.isValid());

    // Folder is in row 1; after the refill inner.mp3 lies in the same place, so the double click
    // hits an entry that did not get the first click.
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(texts(&list), (QStringList{QStringLiteral(".."), QStringLiteral("inner.mp3")}));
    QCOMPARE(selected.count(), 0);
}

void TstZListBox::deleteFromOwnSignal()
{
    // A QPointer turns null when the slot deletes the list, which is how the test learns of it.
    QPointer<ZListBox> list = new ZListBox(QStringLiteral("%I%M"), nullptr, 0, 40);
    QPixmap tracer = marker();
    fill(list, {QStringLiteral("a"), QStringLiteral("b")});
    trace(list, tracer);
    list->setCurrentItem(0);
    // The list dies while its own selected signal is being emitted, so the key handling after the
    // emission must not touch it.
    connect(list, &ZListBox::selected, list, [&] { delete list.data(); });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(list.isNull());
    QVERIFY(tracer.isDetached());
}

void TstZListBox::showsPlainTextAndIcon()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    const QPixmap icon = marker();
    fill(&list, {QStringLiteral("<b>x</b>")}, icon);
    fill(&list, {QStringLiteral("x")});
    const QModelIndex markup = list.model()->index(0, 0);
    const QModelIndex plain = list.model()->index(1, 0);

    QCOMPARE(markup.data(Qt::DisplayRole).toString(), QStringLiteral("<b>x</b>"));
    QCOMPARE(markup.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), icon.cacheKey());
    // No icon means an invalid value, not an empty pixmap.
    QVERIFY(!plain.data(Qt::DecorationRole).isValid());

    // Drawn as rich text, "<b>x</b>" would take the room of one bold x; as plain text it
    // needs the room of all eight characters.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.features = QStyleOptionViewItem::HasDisplay;
    const QFontMetrics metrics(list.font());
    const int extra = list.itemDelegate()->sizeHint(option, markup).width() -
                      list.itemDelegate()->sizeHint(option, plain).width();
    // Both texts contain one x, which cancels out, leaving the seven characters of "<b></b>" as
    // the least difference, with 2 pixels of slack.
    QVERIFY2(extra >= metrics.horizontalAdvance(QStringLiteral("<b></b>")) - 2,
             qPrintable(QString::number(extra)));
}

void TstZListBox::changesAfterInsertAreShown()
{
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    auto *item = new ZSettingItem(&list, QStringLiteral("%I%M"));
    list.insertItem(item, -1, true);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QString());

    item->appendSubItem(1, QStringLiteral("late"), false);
    item->appendSubItem(1, QStringLiteral("second line"), false);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("late"));
    QCOMPARE(item->getSubItemText(1, 1), QStringLiteral("second line"));
    QCOMPARE(item->getSubItemText(1, 2), QString());
    QCOMPARE(item->getSubItemText(7, 0), QString());
}

namespace {
// Numbered rows that count how often they are asked for.
class CountingRows final : public ZListRows
{
public:
    CountingRows(int rows, const QPixmap &icon) : m_rows(rows), m_icon(icon) {}
    int rowCount() const override { return m_rows; }
    QString rowText(int row) const override
    {
        ++asked;
        return QStringLiteral("row %1").arg(row);
    }
    QPixmap rowPixmap(int) const override { return m_icon; }
    mutable int asked = 0;

private:
    int m_rows;
    QPixmap m_icon;
};
} // namespace

void TstZListBox::rowsOnDemand()
{
    const QPixmap icon = marker();
    // Declared before list and so destroyed after it, since setRows() gets only a pointer to the
    // rows.
    CountingRows rows(100000, icon);
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    fill(&list, {QStringLiteral("replaced")});
    list.setRows(&rows);
    QCOMPARE(list.count(), 100000);
    QCOMPARE(list.currentItem(), -1);
    list.resize(240, 320);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // repaint() draws at once instead of queuing an update, so rows have been asked for when the
    // counter is read.
    list.repaint();
    // Shown and painted, yet only about a screenful of rows was asked for.
    QVERIFY(rows.asked > 0);
    // Even rows one pixel high would need only 320 a pass in this list, while asking for all would
    // take 100000.
    QVERIFY2(rows.asked < 1000, qPrintable(QString::number(rows.asked)));

    // A row asked for by number comes back as an item, with the row's text in slot 1 and its
    // picture in slot 0.
    ZSettingItem *item = list.item(99999);
    QVERIFY(item);
    QCOMPARE(item->getSubItemText(1, 0), QStringLiteral("row 99999"));
    QCOMPARE(item->pixmap(0).toImage(), icon.toImage());
    // Asking again gives the same item, not a new one, and indexOf() maps it back to its row.
    QCOMPARE(list.item(99999), item);
    QCOMPARE(list.indexOf(item), 99999);
    QCOMPARE(list.item(100000), nullptr);

    sendHandsetKey(&list, HandsetKey::Down);
    QCOMPARE(list.currentItem(), 0);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("row 0"));

    // Inserting turns the rows into items of their own.
    CountingRows few(3, icon);
    list.setRows(&few);
    list.insertItem(makeItem(&list, QStringLiteral("top")), 0, true);
    QCOMPARE(texts(&list), (QStringList{QStringLiteral("top"), QStringLiteral("row 0"),
                                        QStringLiteral("row 1"), QStringLiteral("row 2")}));
    // few is destroyed before list, being declared later; the list is emptied before that.
    list.clear();
    QCOMPARE(list.count(), 0);
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstZListBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zlistbox.moc"
