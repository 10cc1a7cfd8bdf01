// The about box: its content with and without the picture, and OK.

#include "CloseButton.h"
#include "DesktopHost.h"
#include "DesktopMode.h"
#include "ZAboutDlg.h"
#include "ZImage.h"
#include "ZLabel.h"
#include "ZScrollPanel.h"
#include "ZSeparator.h"
#include "ZSoftKey.h"
#include "selection_support.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace SelectionSupport;

// Builds the about dialog and checks it in two ways: by reading the widgets inside its scroll
// panel, and by running exec() and ending it from a timer with no delay. The timer is armed before
// exec(), so it fires inside the dialog's own event loop, where it clicks the left soft key or
// presses the close button; exec() must then return 1. The desktop mode is shared by the whole
// process, so cleanup() resets it after each data row.
class TstAboutDlg final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void content_data();
    void content();
    void okAccepts();
    void closeButtonIsOk_data();
    void closeButtonIsOk();
};

// The dialog is a local of the test function and is gone by now, so a top-level widget found here
// was left behind by something else.
void TstAboutDlg::cleanup()
{
    DesktopHost::destroy();
    DesktopMode::setEnabled(false);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstAboutDlg::content_data()
{
    QTest::addColumn<bool>("withPicture");

    QTest::newRow("with the picture") << true;
    QTest::newRow("without the picture") << false;
}

void TstAboutDlg::content()
{
    QFETCH(bool, withPicture);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString progDir = tmp.path() + QLatin1Char('/');
    if (withPicture) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(progDir + QStringLiteral("mplayer_big_usr.png")));
    }

    ZAboutDialog about(progDir);
    QCOMPARE(about.mainWidgetTitle(), QStringLiteral("Telvessa"));
    auto *panel = qobject_cast<ZScrollPanel *>(about.getContentWidget());
    QVERIFY(panel);

    auto *image = panel->findChild<ZImage *>();
    QVERIFY(image);
    QCOMPARE(image->pos(), QPoint(10, 10));
    // The image widget is there in both rows; without the file only its pixmap is null, and the
    // labels are expected at the same places.
    QCOMPARE(image->pixmap().isNull(), !withPicture);

    // Keyed by y, the labels come out from top to bottom, whatever order findChildren() gives them
    // in.
    QMap<int, ZLabel *> labels; // by y, all in the panel
    for (ZLabel *label : panel->findChildren<ZLabel *>())
        labels.insert(label->y(), label);
    QCOMPARE(labels.keys(), (QList<int>{10, 35, 60, 110, 140, 170}));
    QCOMPARE(labels[10]->text(), QStringLiteral("Telvessa"));
    QCOMPARE(labels[35]->text(), QStringLiteral("ver. 0.1"));
    QCOMPARE(labels[60]->text(), QStringLiteral("Platform: EZX-EM35"));
    for (int y : {10, 35, 60}) {
        QCOMPARE(labels[y]->x(), 90);
        QCOMPARE(labels[y]->width(), 150);
        QCOMPARE(labels[y]->font().bold(), y == 10);
    }
    for (int y : {110, 140, 170}) {
        QCOMPARE(labels[y]->x(), 10);
        QVERIFY(!labels[y]->text().isEmpty());
    }
    QCOMPARE(labels[170]->text().count(QLatin1Char('\n')), 2);

    QList<QPoint> rules;
    for (ZSeparator *rule : panel->findChildren<ZSeparator *>())
        rules << rule->pos();
    std::sort(rules.begin(), rules.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    QCOMPARE(rules, (QList<QPoint>{{10, 100}, {10, 200}}));

    QVERIFY(about.softKey());
    QCOMPARE(about.softKey()->text(ZSoftKey::LEFT), QStringLiteral("OK"));
    QVERIFY(about.softKey()->text(ZSoftKey::RIGHT).isEmpty());
}

void TstAboutDlg::okAccepts()
{
    ZAboutDialog about(QStringLiteral("/nonexistent/"));
    // Only recorded in the timer and checked after exec(): a QVERIFY failing inside the lambda
    // would leave just the lambda, before the click, and exec() would go on waiting.
    bool shown = false;
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible();
        about.softKey()->click(ZSoftKey::LEFT);
    });
    QCOMPARE(about.exec(), 1);
    QVERIFY(shown);
    QVERIFY(!about.isVisible());
}

void TstAboutDlg::closeButtonIsOk_data()
{
    QTest::addColumn<bool>("desktop");

    QTest::newRow("handset window") << false;
    QTest::newRow("desktop page") << true;
}

void TstAboutDlg::closeButtonIsOk()
{
    QFETCH(bool, desktop);
    DesktopMode::setEnabled(desktop);

    ZAboutDialog about(QStringLiteral("/nonexistent/"));
    bool pressed = false;
    QTimer::singleShot(0, &about, [&] { pressed = pressCloseButton(&about); });
    QCOMPARE(about.exec(), 1);
    QVERIFY(pressed);
    QVERIFY(!about.isVisible());
}

SELECTION_TEST_MAIN(TstAboutDlg)
#include "tst_aboutdlg.moc"
