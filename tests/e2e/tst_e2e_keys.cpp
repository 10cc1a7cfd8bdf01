// SPDX-License-Identifier: GPL-2.0-or-later
// Every playback key typed for real into the desktop window: X key events through XTEST to the
// window that the window manager manages, under openbox on a private X server, with the
// recording player taking down the bytes each key sends. Each row runs from both starts: a
// file picked in the browser with keys, and korvani FILE. Also: full screen is the video's,
// and the browser after it comes back in the window's normal size; with the real player, what
// a key has it show appears on the picture.
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KeyBindings.h"
#include "KeyCommands.h"
#include "KorvaniRun.h"
#include "MediaClip.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 60000;
// The player shows what a key changed for a second and a half, starting within this.
constexpr int ShownWithinMs = 4000;
// Long enough for a display to have been drawn in full.
constexpr int SettledMs = 500;
// Larger than the window's first size, so that full screen shows in its size.
const QSize ScreenSize(1280, 800);
const QString BrowserTitle = QStringLiteral("Telvessa");

QByteArray trace(int key)
{
    return "KEY: " + QByteArray::number(key, 16) + '\n';
}

const KeyCommand &keyRow(int key)
{
    for (const KeyCommand &row : keyCommands) {
        if (row.key == key)
            return row;
    }
    return keyCommands[0];
}

bool isDesktopKey(int key)
{
    for (const DesktopKeyCommand &row : desktopKeyCommands) {
        if (row.key == key)
            return true;
    }
    return false;
}

} // namespace

class TestE2eKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keysSendTheirCommands_data();
    void keysSendTheirCommands();
    void fullScreenBelongsToThePlayback_data();
    void fullScreenBelongsToThePlayback();
    void keysShowOnThePicture_data();
    void keysShowOnThePicture();

private:
    // Starts the program in desktop mode with the recording player and has it play the clip,
    // from the browser (picked with Return) or from the command line. Returns the window the
    // window manager manages once the player reads, or "".
    QString startPlayback(KorvaniRun &run, bool fromBrowser);
    // After the player's run has ended: a browser start is back in the browser, which F2
    // leaves; either way the program ends with 0.
    void finish(KorvaniRun &run, bool fromBrowser, const QString &window);

    XServer m_x{ScreenSize};
    WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_folder;
    QString m_blueClip; // plain blue: whatever is white on it is the player's on-screen display
};

void TestE2eKeys::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_wm.start(m_x.display(), Patience));
    QStringList keysyms;
    for (const KeyCommand &row : keyCommands)
        keysyms << QLatin1String(row.xKey);
    for (const DesktopKeyCommand &row : desktopKeyCommands) {
        if (row.xKey)
            keysyms << QLatin1String(row.xKey);
    }
    QVERIFY(bindKeysyms(m_x.display(), keysyms));
    QVERIFY(m_media.isValid());
    // The recording player reads no media: a name the browser lists is enough.
    m_folder = m_media.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(m_folder));
    QFile clip(m_folder + QStringLiteral("/clip.avi"));
    QVERIFY(clip.open(QIODevice::WriteOnly));

    // The real player's settings of the user: a picture through X11, no sound device.
    QVERIFY(QDir(m_media.path()).mkpath(QStringLiteral(".mplayer")));
    QFile config(m_media.filePath(QStringLiteral(".mplayer/config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("vo=x11\nao=null\n");
    config.close();
    m_blueClip = m_media.filePath(QStringLiteral("blue.avi"));
    const QString error =
        makeClip(m_blueClip, QStringLiteral("color=c=blue:size=320x240:duration=60"),
                 {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QString TestE2eKeys::startPlayback(KorvaniRun &run, bool fromBrowser)
{
    if (!run.installData())
        return QString();
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.start(fromBrowser ? QStringList{QStringLiteral("-d"), m_folder}
                          : QStringList{m_folder + QStringLiteral("/clip.avi")});
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    if (window.isEmpty())
        return QString();
    const XDoTool xdo(m_x.display());
    if (fromBrowser) {
        // The list reads "..", clip.avi with clip.avi current.
        if (!QTest::qWaitFor([&] { return xdo.windowName(window) == BrowserTitle; }, Patience) ||
            !xdo.focus(window) || !xdo.key({QStringLiteral("Return")}))
            return QString();
    }
    if (!run.waitForLog(QStringLiteral("READY"), Patience) || !xdo.focus(window))
        return QString();
    return window;
}

void TestE2eKeys::finish(KorvaniRun &run, bool fromBrowser, const QString &window)
{
    // The player reads to the end of its input once the run has closed the channel.
    QVERIFY(run.waitForLog(QStringLiteral("EOF"), Patience));
    if (fromBrowser) {
        const XDoTool xdo(m_x.display());
        QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), BrowserTitle, Patience);
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("F2")}));
    }
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

void TestE2eKeys::keysSendTheirCommands_data()
{
    QTest::addColumn<bool>("fromBrowser");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("bytes"); // all the player reads, the run's "quit\n" included
    QTest::addColumn<QByteArray>("trace"); // the last key's trace

    const KeyCommand &menuKey = keyRow(KeyMenu);
    const QByteArray quit = "quit\n";
    const QString q = QStringLiteral("q");
    for (const bool fromBrowser : {true, false}) {
        const char *start = fromBrowser ? "picked in the browser" : "korvani FILE";
        // Every key of the handset's map, with and without the player's menu open; q ends.
        for (const KeyCommand &row : keyCommands) {
            if (isDesktopKey(row.key))
                continue;
            const QString key = QLatin1String(row.xKey);
            QTest::addRow("%s, %s", row.name, start)
                << fromBrowser << QStringList{key, q} << keyBytes(row, false, true) + quit
                << trace(row.key);
            if (!row.menu)
                continue;
            QTest::addRow("%s in menu mode, %s", row.name, start)
                << fromBrowser << QStringList{QLatin1String(menuKey.xKey), key, q}
                << keyBytes(menuKey, false, true) + keyBytes(row, true, true) + quit
                << trace(row.key);
        }
        // The desktop's own keys; a row that starts paused pauses with Space first.
        for (const DesktopKeyCommand &row : desktopKeyCommands) {
            if (!row.xKey)
                continue; // no X keysym gives it; tst_keymap has it
            QStringList keys{QLatin1String(row.xKey)};
            QByteArray bytes = row.bytes;
            if (row.pausedBefore) {
                keys.prepend(QStringLiteral("space"));
                bytes.prepend(PauseAndShow);
            }
            if (!bytes.endsWith(quit)) {
                keys << q;
                bytes += quit;
            }
            QTest::addRow("%s, %s", row.name, start)
                << fromBrowser << keys << bytes << trace(row.key);
        }
    }
}

void TestE2eKeys::keysSendTheirCommands()
{
    QFETCH(bool, fromBrowser);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, trace);

    KorvaniRun run;
    const QString window = startPlayback(run, fromBrowser);
    QVERIFY(!window.isEmpty());
    QVERIFY(XDoTool(m_x.display()).key(keys));
    finish(run, fromBrowser, window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(run.playerInput() == withoutDisplay(bytes), run.standardOutput().constData());
    // The trace shows the handset's code, never Qt's own (0x01000000 and up).
    const QString out = QString::fromLatin1(run.standardOutput());
    QVERIFY2(out.contains(QLatin1String(trace)), qPrintable(out));
    QVERIFY2(!out.contains(QRegularExpression(QStringLiteral("KEY: 1[0-9a-f]{6}\n"))),
             qPrintable(out));
}

void TestE2eKeys::fullScreenBelongsToThePlayback_data()
{
    QTest::addColumn<bool>("fromBrowser");
    QTest::addColumn<bool>("leaveInFullScreen"); // q in full screen, else f again first

    QTest::newRow("f twice, picked in the browser") << true << false;
    QTest::newRow("f twice, korvani FILE") << false << false;
    QTest::newRow("q in full screen: the browser in the normal size") << true << true;
}

void TestE2eKeys::fullScreenBelongsToThePlayback()
{
    QFETCH(bool, fromBrowser);
    QFETCH(bool, leaveInFullScreen);

    KorvaniRun run;
    const QString window = startPlayback(run, fromBrowser);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    const QSize normal = xdo.windowSize(window);
    QVERIFY(normal.isValid() && normal.width() < ScreenSize.width());

    QVERIFY(xdo.key({QStringLiteral("f")}));
    QTRY_COMPARE_WITH_TIMEOUT(xdo.windowSize(window), ScreenSize, Patience);
    if (!leaveInFullScreen) {
        QVERIFY(xdo.key({QStringLiteral("f")}));
        QTRY_COMPARE_WITH_TIMEOUT(xdo.windowSize(window), normal, Patience);
    }
    QVERIFY(xdo.key({QStringLiteral("q")}));
    if (leaveInFullScreen) {
        QVERIFY(run.waitForLog(QStringLiteral("EOF"), Patience));
        QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), BrowserTitle, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(xdo.windowSize(window), normal, Patience);
    }
    finish(run, fromBrowser, window);
    QCOMPARE(run.playerInput(), QByteArray("quit\n"));
}

void TestE2eKeys::keysShowOnThePicture_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("key");

    // What the keys do shows in the strip under the picture, in white; the player draws
    // nothing of its own over the picture. The keys before the one looked at are typed first:
    // the key must show something new.
    QTest::newRow("a seek shows where the file is") << QStringList{} << QStringLiteral("Up");
    QTest::newRow("a volume key shows the volume") << QStringList{} << QStringLiteral("Next");
    QTest::newRow("the pause key shows the pause") << QStringList{} << QStringLiteral("space");
    QTest::newRow("playing on shows where the file is")
        << QStringList{QStringLiteral("space")} << QStringLiteral("space");
    QTest::newRow("a seek while paused shows where the file is")
        << QStringList{QStringLiteral("space")} << QStringLiteral("Down");
    QTest::newRow("a volume key while paused shows the volume")
        << QStringList{QStringLiteral("space")} << QStringLiteral("Prior");
    QTest::newRow("o shows the time") << QStringList{} << QStringLiteral("o");
}

void TestE2eKeys::keysShowOnThePicture()
{
    QFETCH(QStringList, before);
    QFETCH(QString, key);

    KorvaniRun run;
    QVERIFY(run.installData());
    run.setPlayer(QStringLiteral(MPLAYER_BINARY));
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), m_media.path());
    run.start({m_blueClip});
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(window));

    const QString shot = m_media.filePath(QStringLiteral("shot.png"));
    // The lower part of the window, the strip and the picture's lower part: what the strip
    // says is white, the clip blue.
    const auto lowerPart = [&] {
        runOnDisplay(m_x.display(), QStringLiteral(IMPORT_BINARY),
                     {QStringLiteral("-window"), window, shot});
        const QImage image(shot);
        const int top = image.height() * 3 / 5;
        return image.copy(0, top, image.width(), image.height() - top)
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto isWhite = [](QRgb pixel) { return qGray(pixel) > 200; };
    // Pixels of part that are blue, and that are white where they are not in reference.
    const auto pixels = [&](const QImage &part, const QImage &reference) {
        int blue = 0;
        int newWhite = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                const QRgb pixel = part.pixel(x, y);
                blue += qBlue(pixel) > 200 && qRed(pixel) < 60 ? 1 : 0;
                newWhite +=
                    isWhite(pixel) && !(reference.valid(x, y) && isWhite(reference.pixel(x, y)))
                        ? 1
                        : 0;
            }
        }
        return std::pair{blue, newWhite};
    };
    // Playing, with nothing over the picture.
    QImage reference;
    QTRY_VERIFY_WITH_TIMEOUT((reference = lowerPart(), pixels(reference, {}).first > 1000 &&
                                                           pixels(reference, {}).second == 0),
                             Patience);
    // The keys before: once what they show has come, it is what the key must change. While
    // paused it stays. Once playing, it goes after a second and a half, which a busy
    // machine's shots can miss: a sequence that ends playing is typed again then.
    const bool endsPlaying = (before + QStringList{key}).count(QStringLiteral("space")) % 2 == 0;
    const QDeadlineTimer patience(Patience);
    int tries = 0;
    int shown = 0;
    while (shown <= 50 && (tries == 0 || (endsPlaying && !patience.hasExpired()))) {
        ++tries;
        if (!before.isEmpty()) {
            QVERIFY(xdo.key(before));
            QTRY_VERIFY_WITH_TIMEOUT(pixels(reference = lowerPart(), {}).second > 50, Patience);
            QTest::qWait(SettledMs);
            reference = lowerPart();
        }
        QVERIFY(xdo.key({key}));
        const QDeadlineTimer deadline(ShownWithinMs);
        while (shown <= 50 && !deadline.hasExpired())
            shown = pixels(lowerPart(), reference).second;
    }
    QVERIFY2(shown > 50, qPrintable(QStringLiteral("nothing shown in %1 tries").arg(tries)));

    QVERIFY(xdo.key({QStringLiteral("q")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestE2eKeys)
#include "tst_e2e_keys.moc"
