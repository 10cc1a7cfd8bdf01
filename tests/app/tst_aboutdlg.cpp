// SPDX-License-Identifier: GPL-2.0-or-later
// The about box: its content with and without the picture, its texts and layout in each mode,
// and OK.

#include "CloseButton.h"
#include "SelectionSupport.h"
#include "TelvessaVersion.h"
#include "app/AboutForm.h"
#include "app/ZAboutDialog.h"
#include "app/ZLng.h"
#include "base/RunState.h"
#include "core/DesktopMode.h"
#include "desktop/DesktopHost.h"
#include "handset/ZImage.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZLabel.h"
#include "handset/ZScrollPanel.h"
#include "handset/ZSeparator.h"
#include "handset/ZSoftKey.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace SelectionSupport;

namespace {

// A run's state with the language strings as the file choice leaves them for the box: the
// shipped file language loaded, or none when language is empty.
struct LanguageStrings
{
    // An empty language returns before run.lng is assigned, so the dialog then sees the pointer a
    // fresh RunState holds. Otherwise run.lng points at the strings member of this same object,
    // which therefore has to outlive the dialog that is given run.
    explicit LanguageStrings(const QString &language)
    {
        strings.ProgDir = QStringLiteral(TELVESSA_SOURCE_DIR "/data/");
        if (language.isEmpty())
            return;
        strings.loadLngFile(language, true);
        run.lng = &strings;
    }
    // A copy would carry run.lng over unchanged, still pointing at the strings of the object it
    // was copied from.
    Q_DISABLE_COPY_MOVE(LanguageStrings)

    ZLng strings;
    RunState run;
};

} // namespace

// Q_OBJECT in a .cpp file needs the generated moc code included at the end of that file. Qt Test
// runs the private slots in the order declared; a slot whose name ends in _data fills the table
// for the one without the suffix and is not run as a test itself.
class TstAboutDlg final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void content_data();
    void content();
    void textsOfEachMode_data();
    void textsOfEachMode();
    void desktopLayout_data();
    void desktopLayout();
    void okAccepts();
    void textsFitTheirPlaces_data();
    void textsFitTheirPlaces();
    void closeButtonIsOk_data();
    void closeButtonIsOk();
};

// Qt Test calls this after each test function and after each row of its data table, also when a
// check has failed. The desktop host is destroyed before the mode goes back, so the next row
// starts without a window left from desktop mode. The last check catches a box or host that
// outlived its test.
void TstAboutDlg::cleanup()
{
    DesktopHost::destroy();
    DesktopMode::set(DesktopMode::Mode::Handset);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstAboutDlg::content_data()
{
    QTest::addColumn<bool>("withPicture");

    QTest::newRow("with the picture") << true;
    QTest::newRow("without the picture") << false;
}

// Pins the handset form to exact pixels: the picture at the left, three short lines beside it at x
// 90, then full-width lines and two rules. A change to a coordinate in the form must be made here
// as well.
void TstAboutDlg::content()
{
    QFETCH(bool, withPicture);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The trailing slash matters, because the picture's name is appended to this string as it
    // stands.
    const QString progDir = tmp.path() + QLatin1Char('/');
    if (withPicture) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(progDir + QStringLiteral("mplayer_big_usr.png")));
    }

    const RunState run;
    ZAboutDialog about(run, progDir, AboutForm::handset());
    QCOMPARE(about.mainWidgetTitle(), QStringLiteral("Telvessa"));
    auto *panel = qobject_cast<ZScrollPanel *>(about.getContentWidget());
    QVERIFY(panel);

    auto *image = panel->findChild<ZImage *>();
    QVERIFY(image);
    QCOMPARE(image->pos(), QPoint(10, 10));
    // The image widget exists in both rows; without a picture file it merely holds a null pixmap,
    // and the texts beside it keep their places.
    QCOMPARE(image->pixmap().isNull(), !withPicture);

    // QMap sorts its keys, so keys() gives the tops in ascending order whatever order findChildren
    // returns the labels in.
    QMap<int, ZLabel *> labels; // by y, all in the panel
    for (ZLabel *label : panel->findChildren<ZLabel *>())
        labels.insert(label->y(), label);
    QCOMPARE(labels.keys(), (QList<int>{10, 35, 60, 110, 140, 170, 210}));
    QCOMPARE(labels[10]->text(), QStringLiteral("Telvessa"));
    QCOMPARE(labels[35]->text(), QStringLiteral("ver. " TELVESSA_VERSION));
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
    // Two line breaks make three lines, which share the 30 pixels from y 170 to the rule at y 200.
    QCOMPARE(labels[170]->text().count(QLatin1Char('\n')), 2);
    QVERIFY(labels[210]->text().contains(QStringLiteral("GPL")));

    QList<QPoint> rules;
    for (ZSeparator *rule : panel->findChildren<ZSeparator *>())
        rules << rule->pos();
    std::sort(rules.begin(), rules.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    QCOMPARE(rules, (QList<QPoint>{{10, 100}, {10, 200}}));

    QVERIFY(about.softKey());
    QCOMPARE(about.softKey()->text(ZSoftKey::LEFT), QStringLiteral("OK"));
    QVERIFY(about.softKey()->text(ZSoftKey::RIGHT).isEmpty());
}

// The expected lists are in reading order and hold each text once, so a missing, additional or
// moved label fails the comparison. Author and contact are the same in both modes and stay
// untranslated.
void TstAboutDlg::textsOfEachMode_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("language"); // the file loaded into the language strings, if any
    QTest::addColumn<QStringList>("texts");

    const QString author = QStringLiteral("Telvessa developers");
    const QString contact = QStringLiteral("Contact: telvessa-dev@example.org");
    const QStringList handset{
        QStringLiteral("Telvessa"),
        QStringLiteral("ver. " TELVESSA_VERSION),
        QStringLiteral("Platform: EZX-EM35"),
        author,
        contact,
        QStringLiteral("Player: MPlayer,\nported to the EZX handsets\nby the Telvessa developers"),
        QStringLiteral("Free software under the GNU GPL,\nversion 2 or later")};
    QTest::newRow("handset: its own texts") << false << QString() << handset;
    // German strings are loaded, yet the expected list is the one from the row above: the handset
    // form ignores the language.
    QTest::newRow("handset in German: the same") << false << "de.lng" << handset;
    QTest::newRow("desktop: version, summary, licence")
        << true << QString()
        << QStringList{QStringLiteral("Telvessa"),
                       QStringLiteral("Version " TELVESSA_VERSION),
                       QStringLiteral("A keypad-driven front end for the MPlayer media player"),
                       QStringLiteral(
                           "Free software under the GNU General Public License, version 2 or later "
                           "(GPL-2.0-or-later)"),
                       author,
                       contact,
                       QStringLiteral("Player: MPlayer, started in its slave mode")};
    QTest::newRow("desktop in German")
        << true << "de.lng"
        << QStringList{
               QStringLiteral("Telvessa"),
               QStringLiteral("Version " TELVESSA_VERSION),
               QStringLiteral("Eine tastengesteuerte Oberfläche für den Medienspieler MPlayer"),
               QStringLiteral("Freie Software unter der GNU General Public License, Version 2 oder "
                              "neuer (GPL-2.0-or-later)"),
               author,
               contact,
               QStringLiteral("Spieler: MPlayer, im Slave-Modus gestartet")};
    QTest::newRow("desktop in Russian")
        << true << "ru.lng"
        << QStringList{
               QStringLiteral("Telvessa"),
               QStringLiteral("Версия " TELVESSA_VERSION),
               QStringLiteral("Управляемая с клавиатуры оболочка для медиаплеера MPlayer"),
               QStringLiteral("Свободное программное обеспечение под лицензией GNU General Public "
                              "License версии 2 или более поздней (GPL-2.0-or-later)"),
               author,
               contact,
               QStringLiteral("Плеер: MPlayer, запущенный в подчинённом режиме")};
}

// Every text of the box, in reading order (top to bottom, then left to right).
void TstAboutDlg::textsOfEachMode()
{
    QFETCH(bool, desktop);
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    // The mode has to be set before the dialog is built, because a dialog is a window of its own
    // on the handset and a page inside the host window on the desktop.
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
    const LanguageStrings strings(language);

    ZAboutDialog about(strings.run, QStringLiteral("/nonexistent/"),
                       desktop ? AboutForm::desktop() : AboutForm::handset());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(about.window()));
    QList<ZLabel *> labels = about.getContentWidget()->findChildren<ZLabel *>();
    // Labels may have different parents, so their own y() values are not comparable; mapped to the
    // window, they are.
    const auto at = [&about](const QWidget *w) { return w->mapTo(about.window(), QPoint()); };
    std::sort(labels.begin(), labels.end(), [&at](const ZLabel *a, const ZLabel *b) {
        const QPoint pa = at(a), pb = at(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList shown;
    for (const ZLabel *label : labels)
        shown << label->text();
    QCOMPARE(shown, texts);
    QCOMPARE(about.mainWidgetTitle(), QStringLiteral("Telvessa"));
    QCOMPARE(about.softKey()->text(ZSoftKey::LEFT), QStringLiteral("OK"));
}

// The sizes cover the window's first size, a larger one and one narrower than the texts. Even at
// 400 pixels the widest line must exceed the handset's 240, so the wrapping has to follow the
// window.
void TstAboutDlg::desktopLayout_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("pointSize"); // 0: the default font
    QTest::addColumn<QString>("language");

    QTest::newRow("640x480, the window's first size") << QSize(640, 480) << 0 << QString();
    QTest::newRow("1280x800") << QSize(1280, 800) << 0 << QString();
    QTest::newRow("640x480 at 14 pt") << QSize(640, 480) << 14 << QString();
    QTest::newRow("400x480, narrower than the texts") << QSize(400, 480) << 0 << QString();
    QTest::newRow("640x480 in Russian, the longest texts") << QSize(640, 480) << 0 << "ru.lng";
}

// The box is laid out for the desktop window it is in: centred in it, each text whole and on
// its own, the lines as wide as the window allows rather than the handset's 240 pixels.
void TstAboutDlg::desktopLayout()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, pointSize);
    QFETCH(QString, language);
    const LanguageStrings strings(language);
    struct FontGuard
    {
        // Runs on every way out, including the return inside a failed check. The guard is declared
        // before the widgets, so they are destroyed first and the saved font comes back when no
        // box is left to react to it.
        ~FontGuard() { QApplication::setFont(saved); }
        const QFont saved = QApplication::font();
    } guard;
    if (pointSize > 0) {
        QFont font = guard.saved;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    DesktopMode::set(DesktopMode::Mode::Desktop);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QImage image(70, 70, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(tmp.path() + QStringLiteral("/mplayer_big_usr.png")));
    // The page below, as the file browser is, in a colour the box does not have.
    ZKbMainWidget below(0, nullptr, nullptr, 0);
    below.setContentWidget(new QWidget);
    below.getContentWidget()->setAutoFillBackground(true);
    below.getContentWidget()->setStyleSheet(QStringLiteral("background: red;"));
    below.show();
    ZAboutDialog about(strings.run, tmp.path() + QLatin1Char('/'), AboutForm::desktop());
    about.show();
    DesktopHost *host = DesktopHost::existing();
    QVERIFY(host);
    host->resize(windowSize);
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // The page follows the host's size through events, so the comparison is retried until they
    // have been handled.
    QTRY_COMPARE(about.size(), windowSize);

    QWidget *content = about.getContentWidget();
    const QRect area(content->mapTo(host, QPoint()), content->size());
    const auto place = [host](const QWidget *w) {
        return QRect(w->mapTo(host, QPoint()), w->size());
    };
    QList<QWidget *> parts;
    for (ZLabel *label : content->findChildren<ZLabel *>())
        parts << label;
    // The picture goes in after the labels, because the size check further down finds it through
    // last().
    parts << content->findChild<ZImage *>();
    QRect block;
    int widest = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QRect r = place(parts[i]);
        const auto *label = qobject_cast<ZLabel *>(parts[i]);
        QVERIFY2(area.contains(r), label ? qPrintable(label->text()) : "the picture");
        // Compares with earlier parts alone, so each pair is checked once: part 1 against 0, part
        // 2 against 0 and 1.
        for (int j = 0; j < i; ++j)
            QVERIFY(!r.intersects(place(parts[j])));
        // Uniting with the initial null rectangle gives r itself, so block ends as the smallest
        // rectangle around the parts.
        block |= r;
        if (label) {
            // Whole: as tall as its text wrapped to its width, or as wide as its one line.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            QVERIFY2(label->height() >= needed, qPrintable(label->text()));
            if (!label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            widest = qMax(widest, label->width());
        }
    }
    QCOMPARE(place(parts.last()).size(), QSize(70, 70)); // the picture, unscaled
    // The free space on both sides may differ by one pixel, as an odd remainder cannot be halved.
    // In an area from 0 to 639, a block 301 wide leaves 339: with its left edge at 169 its right()
    // is 469, giving 169 on the left and 639 - 469 = 170 on the right.
    QVERIFY2(qAbs((block.left() - area.left()) - (area.right() - block.right())) <= 1,
             qPrintable(QStringLiteral("%1 in %2").arg(block.left()).arg(area.width())));
    QVERIFY2(qAbs((block.top() - area.top()) - (area.bottom() - block.bottom())) <= 1,
             qPrintable(QStringLiteral("%1 in %2").arg(block.top()).arg(area.height())));
    QVERIFY2(widest > ZKbMainWidget::ScreenWidth, qPrintable(QString::number(widest)));

    // Nothing of the page below shows through.
    const QImage shown = host->grab().toImage();
    // The comparison yields 0 or 1, so this counts pixels of opaque pure red, the colour given to
    // the page below.
    int belowShows = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            belowShows += shown.pixel(x, y) == qRgb(255, 0, 0);
    }
    QCOMPARE(belowShows, 0);
}

// exec() blocks, so the click is queued beforehand and runs inside the dialog's loop. Visibility
// is recorded there as well, because exec() has hidden the box by the time it returns.
void TstAboutDlg::okAccepts()
{
    const RunState run;
    ZAboutDialog about(run, QStringLiteral("/nonexistent/"), AboutForm::handset());
    bool shown = false;
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible();
        about.softKey()->click(ZSoftKey::LEFT);
    });
    QCOMPARE(about.exec(), 1);
    QVERIFY(shown);
    QVERIFY(!about.isVisible());
}

void TstAboutDlg::textsFitTheirPlaces_data()
{
    QTest::addColumn<int>("pointSize"); // 0: the default font

    QTest::newRow("default font") << 0;
    QTest::newRow("11 pt") << 11;
    QTest::newRow("14 pt") << 14;
}

// The font grows while the places of the handset form stay fixed, so a text may have to shrink to
// fit. The heights follow from the tops: 10 to 35 leaves 25, 60 to the rule at 100 leaves 40, and
// 170 to the rule at 200 leaves 30.
void TstAboutDlg::textsFitTheirPlaces()
{
    QFETCH(int, pointSize);
    // The desktop's font, in force for the whole life of the box.
    struct FontGuard
    {
        ~FontGuard() { QApplication::setFont(saved); }
        const QFont saved = QApplication::font();
    } guard;
    QFont font = guard.saved;
    if (pointSize > 0)
        font.setPointSize(pointSize);
    QApplication::setFont(font);

    // Each text's place, by its top: the column beside the picture, then the full-width lines
    // down to the next text or rule.
    const QMap<int, QSize> places{{10, {150, 25}},  {35, {150, 25}},  {60, {150, 40}},
                                  {110, {235, 30}}, {140, {235, 30}}, {170, {235, 30}},
                                  {210, {235, 30}}};
    const RunState run;
    ZAboutDialog about(run, QStringLiteral("/nonexistent/"), AboutForm::handset());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(about.window()));
    auto *panel = qobject_cast<ZScrollPanel *>(about.getContentWidget());
    QVERIFY(panel);
    const QList<ZLabel *> labels = panel->findChildren<ZLabel *>();
    QCOMPARE(labels.size(), places.size());
    for (ZLabel *label : labels) {
        // Without this check an unexpected top would make value() return an invalid default size,
        // and the failures after it would not name the misplaced label.
        QVERIFY2(places.contains(label->y()), qPrintable(label->text()));
        const QSize place = places.value(label->y());
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= place.width(), qPrintable(line));
        // Counts the explicit line breaks: the player text at y 170 has three lines in 30 pixels,
        // so its line spacing may be at most 10.
        QVERIFY2(metrics.lineSpacing() * lines.size() <= place.height(), qPrintable(label->text()));
        // A label that sizes itself to its text has not wrapped into the next place.
        if (label->autoResize())
            QVERIFY2(label->height() <= place.height(), qPrintable(label->text()));
        // Elided only when shrinking to the smallest size was not enough.
        if (pointSize == 0 || label->text().contains(QChar(0x2026)))
            QVERIFY(pointSize == 0 ? !label->text().contains(QChar(0x2026))
                                   : QFontInfo(label->font()).pixelSize() <= 7);
    }
}

void TstAboutDlg::closeButtonIsOk_data()
{
    QTest::addColumn<bool>("desktop");

    QTest::newRow("handset window") << false;
    QTest::newRow("desktop page") << true;
}

// Closing this box counts as OK and gives 1, unlike the plain dialog base, where the close button
// rejects with 0. The button belongs to a handset window in one row and to a desktop page in the
// other.
void TstAboutDlg::closeButtonIsOk()
{
    QFETCH(bool, desktop);
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);

    const RunState run;
    ZAboutDialog about(run, QStringLiteral("/nonexistent/"),
                       desktop ? AboutForm::desktop() : AboutForm::handset());
    bool pressed = false;
    QTimer::singleShot(0, &about, [&] { pressed = pressCloseButton(&about); });
    QCOMPARE(about.exec(), 1);
    QVERIFY(pressed);
    QVERIFY(!about.isVisible());
}

SELECTION_TEST_MAIN(TstAboutDlg)
#include "tst_aboutdlg.moc"
