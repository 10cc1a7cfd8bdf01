// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"
#include "handset/ZImage.h"
#include "handset/ZLabel.h"
#include "handset/ZScrollPanel.h"
#include "handset/ZSeparator.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTest>

// The scroll panel and the widgets the about box places on it.
class TstZScrollPanel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void addChildPlacesAndOwns();
    void canvasGrowsWithChildren();
    void labelIsPlainText();
    void labelAutoResize_data();
    void labelAutoResize();
    void labelAlignment();
    void image();
    void separatorLength();
};

// Runs after each test function and data row, once the local widgets are destroyed, so whatever is
// still listed was left without an owner.
void TstZScrollPanel::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The label starts as a child of the box and the separator with no parent at all; addChild() must
// move both below the panel, at the given position.
void TstZScrollPanel::addChildPlacesAndOwns()
{
    QWidget box;
    box.resize(240, 272);
    auto *panel = new ZScrollPanel(&box, nullptr, 0, 63);
    panel->resize(240, 272);
    auto *label = new ZLabel(QStringLiteral("Telvessa"), &box, 87);
    label->setFixedWidth(150);
    auto *separator = new ZSeparator(nullptr, 65);
    separator->setLength(220);
    QPointer<ZLabel> watch = label;

    panel->addChild(label, 90, 10);
    panel->addChild(separator, 10, 100);
    QVERIFY(panel->isAncestorOf(label));
    QVERIFY(panel->isAncestorOf(separator));
    QCOMPARE(label->pos(), QPoint(90, 10));
    QCOMPARE(separator->pos(), QPoint(10, 100));
    // Never resized by its creator, the label takes its size hint within its fixed width.
    QCOMPARE(label->size(), QSize(150, label->sizeHint().height()));
    QCOMPARE(separator->width(), 220);

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(label->isVisible());
    QVERIFY(separator->isVisible());

    // Deleting the panel has to take the label along, although the label was created as a child of
    // the box. The QPointer turns null when that happens.
    delete panel;
    QVERIFY(watch.isNull());
}

// The label is placed at y 170 in a panel 150 high, so the canvas must become taller than the
// panel to hold it. It must also follow later changes of the label without another addChild().
void TstZScrollPanel::canvasGrowsWithChildren()
{
    ZScrollPanel panel(nullptr);
    panel.resize(240, 150);
    auto *label = new ZLabel(QStringLiteral("one line"), nullptr, 87);
    label->setAutoResize(true);
    label->setPreferredWidth(235);
    panel.addChild(label, 10, 170);
    QVERIFY(panel.canvas()->height() >= label->geometry().bottom() + 1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Read after the panel is shown, so that growth caused by showing it is not mistaken for the
    // effect of the new text.
    const int before = panel.canvas()->height();
    label->setText(QStringLiteral("first\nsecond\nthird"));
    QVERIFY(panel.canvas()->height() > before);
    // The canvas ends exactly at the label: with its top at 170 and a height of h, the canvas is
    // 170 + h high.
    QCOMPARE(panel.canvas()->height(), label->geometry().bottom() + 1);
}

void TstZScrollPanel::labelIsPlainText()
{
    ZLabel label(QStringLiteral("<b>x</b>"), nullptr, 87);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), QStringLiteral("<b>x</b>"));
    // As rich text the label would need the room of one bold x.
    const QFontMetrics metrics(label.font());
    QVERIFY(label.sizeHint().width() >= metrics.horizontalAdvance(QStringLiteral("<b>x</b>")));

    // Replacing the text must not switch the format back to detecting markup.
    label.setText(QStringLiteral("<i>y</i>"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), QStringLiteral("<i>y</i>"));
}

// A preferred width of 0 means none is set, and the label is then as wide as its size hint.
// minLines is a lower bound, since the font decides where long text wraps.
void TstZScrollPanel::labelAutoResize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("preferredWidth");
    QTest::addColumn<int>("minLines");
    QTest::newRow("short text, no preferred width") << "Platform: EZX-EM35" << 0 << 1;
    QTest::newRow("long text wraps to the preferred width")
        << "a line naming the author that is far too long for one row" << 100 << 2;
    QTest::newRow("three lines") << "credits\nfor the port\nof the player" << 235 << 3;
}

void TstZScrollPanel::labelAutoResize()
{
    QFETCH(QString, text);
    QFETCH(int, preferredWidth);
    QFETCH(int, minLines);
    ZLabel label(text, nullptr, 87);
    label.setAutoResize(true);
    label.setPreferredWidth(preferredWidth);
    QVERIFY(label.autoResize());
    if (preferredWidth > 0)
        QCOMPARE(label.width(), preferredWidth);
    else
        QCOMPARE(label.width(), label.sizeHint().width());
    const QFontMetrics metrics(label.font());
    QVERIFY2(label.height() >= minLines * metrics.height(),
             qPrintable(QString::number(label.height())));
    // Leaves room for fewer than two extra lines plus margins. For minLines 3 the height must stay
    // below five line spacings plus the margins and 4 pixels, which catches a label that grows far
    // too tall.
    QVERIFY(label.height() < (minLines + 2) * metrics.lineSpacing() + 2 * label.margin() + 4);
}

void TstZScrollPanel::labelAlignment()
{
    ZLabel label(QStringLiteral("ver. 0.1"), nullptr, 87);
    // The plain number 4 is the value of Qt::AlignHCenter, so the setter must accept an int as
    // well as Qt's flags.
    label.setAlignment(4);
    QCOMPARE(label.alignment(), Qt::AlignHCenter);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(label.alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// The widget takes its size from the picture: 0 by 0 while empty, 70 by 70 with the logo.
void TstZScrollPanel::image()
{
    ZImage image(nullptr);
    QVERIFY(image.pixmap().isNull());
    QCOMPARE(image.size(), QSize(0, 0));

    QPixmap logo(70, 70);
    logo.fill(Qt::darkBlue);
    image.setPixmap(logo);
    QCOMPARE(image.size(), QSize(70, 70));
    QCOMPARE(image.pixmap().toImage(), logo.toImage());

    // A picture that failed to load leaves the image empty.
    image.setPixmap(QPixmap(QStringLiteral("/no/such/mplayer_big_usr.png")));
    QVERIFY(image.pixmap().isNull());
    QCOMPARE(image.size(), QSize(0, 0));
}

// The length of this horizontal line is its width; the height only has to be large enough for the
// line to show.
void TstZScrollPanel::separatorLength()
{
    ZSeparator separator(nullptr, 65);
    separator.setLength(220);
    QCOMPARE(separator.width(), 220);
    QCOMPARE(separator.length(), 220);
    QVERIFY(separator.height() > 0);
    QCOMPARE(separator.frameShape(), QFrame::HLine);
}

// Builds the application before the test object runs, as the widgets in the tests need it, and
// returns QtTest's result as the exit code.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TstZScrollPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zscrollpanel.moc"
