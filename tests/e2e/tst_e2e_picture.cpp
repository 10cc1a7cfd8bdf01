// SPDX-License-Identifier: GPL-2.0-or-later
// The picture of a video that plays in the desktop window, looked at in the window's pixels:
// the installed program in desktop mode with the real mplayer under a private X server with a
// window manager (openbox). Xvfb has no XVideo, so the player uses its plain X11 output, as it
// does under XWayland. The window takes the picture's size once the player says it, with the
// status strip under the picture (black while it has nothing to say). Whatever the picture
// does not cover is black, and the picture fills the window keeping its aspect, at every size
// and in full screen, whether the file was picked in the browser or named on the command
// line. The picture is in our window from the player's first frame: no window of its own ever
// comes up. Subtitles in UTF-8 show their letters.
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KorvaniRun.h"
#include "MediaClip.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 60000;
constexpr int SettledMs = 1500;
const QSize Screen(1280, 800);
const QSize Window(640, 480);  // a size the user gives it
const QSize Picture(640, 360); // the clip's

// Gray levels: the borders are black, the test clip's picture is a bright yellow.
constexpr int Dark = 24;
constexpr int Bright = 100;
// The subtitle's letters on the dark clip: white.
constexpr int White = 200;

// The window's content as the screen shows it, through a file in folder; null when it could
// not be taken.
QImage windowShot(const QString &display, const QString &window, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    runOnDisplay(display, QStringLiteral(IMPORT_BINARY), {QStringLiteral("-window"), window, file});
    return QImage(file);
}

int whitePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > White ? 1 : 0;
    return count;
}

int brightestInRows(const QImage &image, int from, int to)
{
    int brightest = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = qMax(brightest, qGray(image.pixel(x, y)));
    return brightest;
}

// What is wrong with a shot of the window of that size showing a 16:9 picture that is wider
// than the window's shape allows: the picture spans the window's width and is 9/16 of it high,
// in the middle of what the strip leaves; the bands above and below it and the strip are black
// to their edges. Empty when nothing is.
QString pictureFault(const QImage &shot, const QSize &size)
{
    if (shot.size() != size)
        return QStringLiteral("the window is %1x%2").arg(shot.width()).arg(shot.height());
    const int w = size.width();
    const int h = size.height();
    if (const int top = brightestInRows(shot, 0, 2); top > Dark)
        return QStringLiteral("the top rows are not black (gray %1)").arg(top);
    if (const int bottom = brightestInRows(shot, h - 2, h); bottom > Dark)
        return QStringLiteral("the bottom rows are not black (gray %1)").arg(bottom);
    int left = w;
    int right = -1;
    for (int x = 0; x < w; ++x) {
        if (qGray(shot.pixel(x, h / 2)) > Bright) {
            left = qMin(left, x);
            right = x;
        }
    }
    const int margin = w / 100 + 1;
    if (left > margin || right < w - 1 - margin)
        return QStringLiteral("the middle row is bright from %1 to %2 of %3")
            .arg(left)
            .arg(right)
            .arg(w);
    int height = 0;
    for (int y = 0; y < h; ++y)
        height += qGray(shot.pixel(w / 2, y)) > Bright ? 1 : 0;
    const int expected = w * 9 / 16;
    if (qAbs(height - expected) > expected / 50 + 2)
        return QStringLiteral("the picture is %1 high, not %2").arg(height).arg(expected);
    return {};
}

// What is wrong with a shot of the window that has taken the picture's size: the picture at
// its own size from the top, the strip under it black. Empty when nothing is.
QString fittedFault(const QImage &shot)
{
    if (shot.width() != Picture.width() || shot.height() <= Picture.height())
        return QStringLiteral("the window is %1x%2").arg(shot.width()).arg(shot.height());
    const int h = shot.height();
    if (const int bottom = brightestInRows(shot, h - 2, h); bottom > Dark)
        return QStringLiteral("the strip is not black (gray %1)").arg(bottom);
    int height = 0;
    for (int y = 0; y < h; ++y)
        height += qGray(shot.pixel(shot.width() / 2, y)) > Bright ? 1 : 0;
    if (qGray(shot.pixel(shot.width() / 2, 0)) <= Bright || height != Picture.height())
        return QStringLiteral("the picture is %1 high from the top, not %2")
            .arg(height)
            .arg(Picture.height());
    return {};
}

} // namespace

class TestE2ePicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void firstFramesLandInOurWindow_data();
    void firstFramesLandInOurWindow();
    void pictureFillsTheWindowOnBlack_data();
    void pictureFillsTheWindowOnBlack();
    void utf8SubtitlesShowTheirLetters_data();
    void utf8SubtitlesShowTheirLetters();

private:
    void prepare(KorvaniRun &run);
    // Waits until the window shows the picture as it should at that size (invalid: the size
    // the window took from the picture) and keeps showing it so; what is wrong with it after
    // a long wait, or empty.
    QString pictureFaultThatStays(const QString &window, const QSize &size) const;
    // The window of a korvani FILE run with the subtitled clip, once the subtitle shows.
    void subtitledShot(const QString &locale, const QStringList &playerOptions, QImage *shot);

    XServer m_x{Screen};
    WindowManager m_wm;
    QTemporaryDir m_media;
    QTemporaryDir m_home;
    QString m_clip;      // 16:9, bright, in a folder of its own; both outlast every wait
    QString m_subtitled; // dark, with a UTF-8 subtitle beside it
    QImage m_told;       // its picture with the player told that the subtitle is UTF-8
};

void TestE2ePicture::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_wm.start(m_x.display(), Patience));
    QVERIFY(m_media.isValid() && m_home.isValid());
    // The user's own player settings: no sound device. The picture goes to the output the
    // player falls back to without XVideo.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".mplayer")));
    QFile config(m_home.filePath(QStringLiteral(".mplayer/config")));
    QVERIFY(config.open(QIODevice::WriteOnly) && config.write("ao=null\n") > 0);
    config.close();
    QVERIFY(QDir(m_media.path()).mkpath(QStringLiteral("folder")));
    m_clip = m_media.filePath(QStringLiteral("folder/wide.avi"));
    m_subtitled = m_media.filePath(QStringLiteral("subtitled.avi"));
    for (const auto &[file, colour] : {std::pair{m_clip, "0xE0C040"}, {m_subtitled, "0x202060"}}) {
        const QString error =
            makeClip(file,
                     QStringLiteral("color=c=%1:size=640x360:rate=10:duration=300")
                         .arg(QLatin1String(colour)),
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QFile subtitle(m_media.filePath(QStringLiteral("subtitled.srt")));
    QVERIFY(subtitle.open(QIODevice::WriteOnly));
    subtitle.write(u8"1\n00:00:00,000 --> 00:10:00,000\nGrüße, привет\n\n");
}

void TestE2ePicture::prepare(KorvaniRun &run)
{
    QVERIFY(run.installData());
    run.setPlayer(QStringLiteral(MPLAYER_BINARY));
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), m_home.path());
}

QString TestE2ePicture::pictureFaultThatStays(const QString &window, const QSize &size) const
{
    // Right in every shot for a while: just after a change of size the window can be right
    // for a moment before the player's last frame at the old size arrives.
    QString fault;
    QElapsedTimer rightSince;
    const QDeadlineTimer deadline(Patience);
    while (!deadline.hasExpired()) {
        const QImage shot = windowShot(m_x.display(), window, m_media.path());
        fault = size.isValid() ? pictureFault(shot, size) : fittedFault(shot);
        if (!fault.isEmpty())
            rightSince.invalidate();
        else if (!rightSince.isValid())
            rightSince.start();
        else if (rightSince.elapsed() >= SettledMs)
            return {};
        QTest::qWait(100);
    }
    return fault;
}

void TestE2ePicture::firstFramesLandInOurWindow_data()
{
    QTest::addColumn<bool>("fromBrowser");
    QTest::newRow("picked in the browser") << true;
    QTest::newRow("korvani FILE") << false;
}

void TestE2ePicture::firstFramesLandInOurWindow()
{
    QFETCH(bool, fromBrowser);
    KorvaniRun run;
    prepare(run);
    if (QTest::currentTestFailed())
        return;
    run.start(fromBrowser ? QStringList{QStringLiteral("-d"), QFileInfo(m_clip).path()}
                          : QStringList{m_clip});
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY(!window.isEmpty());
    if (fromBrowser) {
        QTRY_VERIFY_WITH_TIMEOUT(!windowShot(m_x.display(), window, m_media.path()).isNull(),
                                 Patience);
        const XDoTool xdo(m_x.display());
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("Return")}));
    }
    // From the start until well after the picture shows, the window manager knows of one
    // window only, ours: a player that opened a window of its own first would show there.
    const QStringList ours{window};
    QElapsedTimer pictureSince;
    const QDeadlineTimer deadline(Patience);
    while (!deadline.hasExpired() && !(pictureSince.isValid() && pictureSince.elapsed() > 2000)) {
        QCOMPARE(m_wm.windows().size(), 1);
        const QImage shot = windowShot(m_x.display(), window, m_media.path());
        const bool picture = !shot.isNull() && qGray(shot.pixel(shot.rect().center())) > Bright;
        if (picture && !pictureSince.isValid())
            pictureSince.start();
    }
    QVERIFY2(pictureSince.isValid(), "the picture never showed in our window");
    QCOMPARE(m_wm.windowsOf(run.processId()), ours);
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    if (fromBrowser) {
        QTRY_COMPARE_WITH_TIMEOUT(runOnDisplay(m_x.display(), QStringLiteral(XDOTOOL_BINARY),
                                               {QStringLiteral("getwindowname"), window})
                                      .trimmed(),
                                  QByteArray("Telvessa"), Patience);
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("F2")}));
    }
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

void TestE2ePicture::pictureFillsTheWindowOnBlack_data()
{
    QTest::addColumn<bool>("fromBrowser");
    QTest::newRow("picked in the browser") << true;
    QTest::newRow("korvani FILE") << false;
}

void TestE2ePicture::pictureFillsTheWindowOnBlack()
{
    QFETCH(bool, fromBrowser);
    KorvaniRun run;
    prepare(run);
    if (QTest::currentTestFailed())
        return;
    run.start(fromBrowser ? QStringList{QStringLiteral("-d"), QFileInfo(m_clip).path()}
                          : QStringList{m_clip});
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    if (fromBrowser) {
        // The list reads "..", wide.avi, with wide.avi current.
        QTRY_VERIFY_WITH_TIMEOUT(!windowShot(m_x.display(), window, m_media.path()).isNull(),
                                 Patience);
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("Return")}));
    }
    QString fault = pictureFaultThatStays(window, {});
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at the start: ") + fault));

    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("f")}));
    fault = pictureFaultThatStays(window, Screen);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("in full screen: ") + fault));
    QVERIFY(xdo.key({QStringLiteral("f")}));
    fault = pictureFaultThatStays(window, {});
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("back from full screen: ") + fault));

    // The size it gets shows in the shots.
    const auto resize = [&](const QSize &size) {
        runOnDisplay(m_x.display(), QStringLiteral(XDOTOOL_BINARY),
                     {QStringLiteral("windowsize"), window, QString::number(size.width()),
                      QString::number(size.height())});
    };
    resize(QSize(900, 700));
    fault = pictureFaultThatStays(window, QSize(900, 700));
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("made larger: ") + fault));
    // Smaller again: the player's last frame at the larger size reached into today's borders.
    resize(Window);
    fault = pictureFaultThatStays(window, Window);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("made smaller: ") + fault));

    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    if (fromBrowser) {
        // Back in the browser, whose title is the program's name alone.
        QTRY_COMPARE_WITH_TIMEOUT(runOnDisplay(m_x.display(), QStringLiteral(XDOTOOL_BINARY),
                                               {QStringLiteral("getwindowname"), window})
                                      .trimmed(),
                                  QByteArray("Telvessa"), Patience);
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("F2")}));
    }
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

void TestE2ePicture::subtitledShot(const QString &locale, const QStringList &playerOptions,
                                   QImage *shot)
{
    KorvaniRun run;
    prepare(run);
    if (QTest::currentTestFailed())
        return;
    run.setEnv(QStringLiteral("LC_ALL"), locale);
    run.start(QStringList{m_subtitled} + playerOptions);
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY(!window.isEmpty());
    // The clip is dark blue; the subtitle is the only white in it.
    const QDeadlineTimer deadline(Patience);
    do {
        QTest::qWait(100);
        *shot =
            windowShot(m_x.display(), window, m_media.path()).convertToFormat(QImage::Format_RGB32);
    } while (whitePixels(*shot) < 100 && !deadline.hasExpired());
    QVERIFY2(whitePixels(*shot) >= 100, "no subtitle shown");
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    QVERIFY(run.waitForFinished(Patience));
}

void TestE2ePicture::utf8SubtitlesShowTheirLetters_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("UTF-8 locale: the letters") << QStringLiteral("C.UTF-8") << true;
    // Where the locale names no character set the player keeps its own reading: one question
    // mark for each byte outside ASCII. The row shows that the comparison sees the difference.
    QTest::newRow("C locale: the player's own reading") << QStringLiteral("C") << false;
}

void TestE2ePicture::utf8SubtitlesShowTheirLetters()
{
    QFETCH(QString, locale);
    QFETCH(bool, asUtf8);
    // The picture as the player draws it when told that the subtitle is UTF-8.
    if (m_told.isNull())
        subtitledShot(QStringLiteral("C"), {QStringLiteral("-utf8")}, &m_told);
    QImage shot;
    subtitledShot(locale, {}, &shot);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shot == m_told, asUtf8);
}

QTEST_GUILESS_MAIN(TestE2ePicture)
#include "tst_e2e_picture.moc"
