// SPDX-License-Identifier: GPL-2.0-or-later
// The installed program in desktop mode with the real mplayer under a private X server with a
// window manager (openbox): the video plays inside our one window, the program follows the
// player's end (back to the browser or out), a player that cannot start leaves its message,
// and the window manager's close button works on each window in both modes. In handset mode
// a real focus loss pauses once, and a run that loses its X server gives clock and light back.
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KorvaniRun.h"
#include "MediaClient.h"
#include "MediaClip.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

constexpr int Patience = 60000;

// The players whose command line holds argument, with their argument lists.
QList<QPair<qint64, QList<QByteArray>>> players(const QString &argument)
{
    QList<QPair<qint64, QList<QByteArray>>> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 id = entry.toLongLong(&isPid);
        if (!isPid || !processIsRunning(id))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.first() == "mplayer" && args.contains(QFile::encodeName(argument)))
            found.append({id, args});
    }
    return found;
}

QByteArray environmentValue(qint64 id, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    }
    return {};
}

QStringList listing(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.removeAll(root + QStringLiteral("/log"));
    names.sort();
    return names;
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A process that prints a line once it is ready; false when it did not within the time.
bool startAndReadLine(QProcess &process, const QString &program, const QStringList &args,
                      QByteArray *line)
{
    process.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    *line = out.trimmed();
    return out.contains('\n');
}

int brightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
    return count;
}

// Pixels of a strong colour, as the test picture has them and text in white on black has not.
int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            count += high - low > 80 ? 1 : 0;
        }
    }
    return count;
}

// A session bus of the test's own with the screen saver stand-in on it, both ended with it.
struct ScreenSaverOnABus
{
    QProcess bus;
    QProcess service;
    QString address;

    // The stand-in writes each call it hears into log.
    bool start(const QString &log)
    {
        address = QString::fromLatin1(startSessionBus(bus));
        if (address.isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        service.setProcessEnvironment(env);
        QByteArray ready;
        return startAndReadLine(service, QStringLiteral(FAKE_SCREENSAVER), {log}, &ready) &&
               ready == "ready";
    }
    ~ScreenSaverOnABus()
    {
        for (QProcess *process : {&service, &bus}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

} // namespace

class TestE2eDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void playsInsideOurWindow();
    void runsToTheEndAndEnds_data();
    void runsToTheEndAndEnds();
    void browserRunKeepsOneWindow();
    void eachFileOfAListShowsItsOwnName();
    void pictureOrSoundIsWhatThePlayerSays_data();
    void pictureOrSoundIsWhatThePlayerSays();
    void playerThatCannotStartLeavesAMessage_data();
    void playerThatCannotStartLeavesAMessage();
    void pickThatCannotBePlayedSaysSo_data();
    void pickThatCannotBePlayedSaysSo();
    void closeButtonOnEachWindow_data();
    void closeButtonOnEachWindow();
    void realFocusLossPausesOnce();
    void lostXServerGivesClockAndLightBack();

private:
    void prepare(KorvaniRun &run, bool desktop, const QString &display);
    QString ourWindow(const KorvaniRun &run) const;
    // A window of pid that the window manager manages and that is not in known. A search by
    // pid alone may find the video area first: while the window manager reparents a new
    // window, the search can see its native child without it. The child ignores the close
    // button.
    QString newManagedWindow(qint64 pid, const QStringList &known) const;

    XServer m_x;
    WindowManager m_wm;
    QTemporaryDir m_media;
    QTemporaryDir m_home;
    QString m_clip;
    QString m_longClip;
    QString m_longSong;
    QString m_random; // random bytes under a video's name
    QString m_folder; // a.avi, b.avi and c.avi, short clips
};

void TestE2eDesktop::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_wm.start(m_x.display(), Patience));
    QVERIFY(m_media.isValid() && m_home.isValid());
    // The user's own player settings: a picture through X11, no sound device.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".mplayer")));
    QFile config(m_home.filePath(QStringLiteral(".mplayer/config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("vo=x11\nao=null\n");
    config.close();
    m_clip = m_media.filePath(QStringLiteral("short.avi"));
    m_longClip = m_media.filePath(QStringLiteral("long.avi"));
    for (const auto &[file, seconds] : {std::pair{m_clip, 2}, std::pair{m_longClip, 60}}) {
        const QString error =
            makeClip(file, QStringLiteral("testsrc=duration=%1:size=160x120:rate=25").arg(seconds),
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    m_longSong = m_media.filePath(QStringLiteral("song.mp3"));
    const QString error = makeClip(m_longSong, QStringLiteral("sine=duration=60"), {});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_random = m_media.filePath(QStringLiteral("random.avi"));
    QFile random(m_random);
    QVERIFY(random.open(QIODevice::WriteOnly));
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(16);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    random.write(noise);
    random.close();
    m_folder = m_media.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(m_folder));
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        QVERIFY(QFile::copy(m_clip, m_folder + QLatin1Char('/') + QLatin1String(name)));
}

void TestE2eDesktop::cleanup()
{
    for (const QString &clip :
         {m_clip, m_longClip, m_longSong, m_media.filePath(QStringLiteral("other.avi")),
          m_folder + QStringLiteral("/a.avi"), m_folder + QStringLiteral("/b.avi"),
          m_folder + QStringLiteral("/c.avi")}) {
        for (const auto &player : players(clip))
            ::kill(pid_t(player.first), SIGKILL);
    }
}

void TestE2eDesktop::prepare(KorvaniRun &run, bool desktop, const QString &display)
{
    QVERIFY(run.installData());
    run.setPlayer(QStringLiteral(MPLAYER_BINARY));
    run.writeSettings(QByteArray("[Main]\nmaxCPU = true\n[Desktop]\nEnabled = ") +
                      (desktop ? "true\n" : "false\n"));
    if (!desktop) {
        // The handset's player has its own window; keep it off the screen and the speakers.
        QFile config(run.root() + QStringLiteral("/bin/.mplayer/config"));
        QVERIFY(config.open(QIODevice::Append));
        config.write("vo=null\nao=null\n");
    }
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), display);
    run.setEnv(QStringLiteral("HOME"), m_home.path());
}

QString TestE2eDesktop::ourWindow(const KorvaniRun &run) const
{
    return newManagedWindow(run.processId(), {});
}

QString TestE2eDesktop::newManagedWindow(qint64 pid, const QStringList &known) const
{
    return m_wm.waitForNewWindow(pid, known, Patience);
}

void TestE2eDesktop::playsInsideOurWindow()
{
    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    run.start({m_longClip});
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!players(m_longClip).isEmpty(), Patience);
    const auto player = players(m_longClip).first();

    // The player draws into a child window of ours and opens none of its own.
    const qsizetype wid = player.second.indexOf("-wid");
    QVERIFY(wid > 0 && wid + 1 < player.second.size());
    const QString child = QStringLiteral("0x%1").arg(player.second[wid + 1].toULongLong(), 0, 16);
    const QByteArray tree = runOnDisplay(m_x.display(), QStringLiteral("xwininfo"),
                                         {QStringLiteral("-tree"), QStringLiteral("-id"), window});
    QVERIFY2(tree.contains(child.toLatin1()),
             qPrintable(child + QLatin1Char(' ') + QString::fromUtf8(tree)));
    QCOMPARE(environmentValue(player.first, "HOME"), QFile::encodeName(m_home.path()));
    const QString shot = m_media.filePath(QStringLiteral("shot.png"));
    const auto videoShown = [&] {
        runOnDisplay(m_x.display(), QStringLiteral(IMPORT_BINARY),
                     {QStringLiteral("-window"), window, shot});
        return brightPixels(QImage(shot)) > 1000;
    };
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(), Patience);
    QCOMPARE(m_wm.windows().size(), 1);
    QVERIFY(!run.standardOutput().contains("FOCUS LOST"));
    QVERIFY(!run.standardOutput().contains("=====  PAUSE  ====="));

    // q stops the player; a FILE run then ends.
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player.first), Patience);
}

void TestE2eDesktop::runsToTheEndAndEnds_data()
{
    QTest::addColumn<QStringList>("args"); // in the media folder; "CLIP" for the clip's path
    QTest::newRow("FILE") << QStringList{QStringLiteral("CLIP")};
    QTest::newRow("-- -short.avi: a name like an option")
        << QStringList{QStringLiteral("--"), QStringLiteral("-short.avi")};
}

void TestE2eDesktop::runsToTheEndAndEnds()
{
    QFETCH(QStringList, args);
    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    const QString dashed = m_media.filePath(QStringLiteral("-short.avi"));
    QVERIFY(QFile::exists(dashed) || QFile::copy(m_clip, dashed));
    const QStringList before = listing(run.root());
    run.setWorkingDirectory(m_media.path());
    args.replaceInStrings(QStringLiteral("CLIP"), m_clip);
    run.start(args);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(run.standardOutput().contains("V:"), run.standardError().constData()); // it played
    QVERIFY(players(m_clip).isEmpty());
    // No handset command ran, and nothing was written under the install root.
    QCOMPARE(run.logLines(), QStringList());
    QCOMPARE(listing(run.root()), before);
}

void TestE2eDesktop::browserRunKeepsOneWindow()
{
    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    const QString a = m_folder + QStringLiteral("/a.avi");
    const QString b = m_folder + QStringLiteral("/b.avi");
    const QString c = m_folder + QStringLiteral("/c.avi");
    run.start({QStringLiteral("-d"), m_folder});
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    const QString browserTitle = QStringLiteral("Telvessa");
    QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), browserTitle, Patience);

    // The list reads "..", a.avi, b.avi, c.avi with a.avi current: Down Return plays b.avi.
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!players(b).isEmpty(), Patience);
    const QList<QByteArray> args = players(b).first().second;
    QVERIFY(args.contains("-wid"));
    QVERIFY(!args.contains(QFile::encodeName(a)) && !args.contains(QFile::encodeName(c)));
    QCOMPARE(m_wm.windowsOf(run.processId()), QStringList{window});
    QCOMPARE(m_wm.windows().size(), 1);

    // The clip ends: the same window shows the browser again, on the entry just played, so
    // Down Return now plays c.avi (from a.avi, where a new list starts, it would be b.avi).
    QTRY_VERIFY_WITH_TIMEOUT(players(b).isEmpty(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), browserTitle, Patience);
    QCOMPARE(m_wm.windowsOf(run.processId()), QStringList{window});
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(!players(c).isEmpty(), Patience);
    QVERIFY(players(b).isEmpty());
    QCOMPARE(m_wm.windowsOf(run.processId()), QStringList{window});

    // Back once more; Exit (F2) in the browser ends the program.
    QTRY_VERIFY_WITH_TIMEOUT(players(c).isEmpty(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), browserTitle, Patience);
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("F2")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.logLines(), QStringList());
}

// korvani A B C: a run for each file, each with its own title and media information; an audio
// file after a video shows its name, not the last frame. Each file is sent to its end through
// the media player interface (a seek past it), as a media widget would.
void TestE2eDesktop::eachFileOfAListShowsItsOwnName()
{
    QProcess bus;
    QByteArray address;
    address = startSessionBus(bus);
    QVERIFY(!address.isEmpty());
    const auto stopBus = qScopeGuard([&] {
        bus.kill();
        bus.waitForFinished(5000);
    });
    const QString other = m_media.filePath(QStringLiteral("other.avi"));
    QVERIFY(QFile::exists(other) || QFile::copy(m_longClip, other));

    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    run.start({m_longClip, m_longSong, other});
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    const QString shot = m_media.filePath(QStringLiteral("list.png"));
    const auto screen = [&] {
        runOnDisplay(m_x.display(), QStringLiteral(IMPORT_BINARY),
                     {QStringLiteral("-window"), window, shot});
        return QImage(shot);
    };

    for (const QString &file : {m_longClip, m_longSong, other}) {
        const QString name = QFileInfo(file).fileName();
        QTRY_VERIFY_WITH_TIMEOUT(!players(file).isEmpty(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool(m_x.display()).windowName(window),
                                  name + QStringLiteral(" - Telvessa"), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(
            playerctl(address, {QStringLiteral("metadata"), QStringLiteral("xesam:title")}), name,
            Patience);
        if (file == m_longSong) {
            // The name in white on black, and nothing of the picture before.
            QTRY_VERIFY_WITH_TIMEOUT(brightPixels(screen()) > 20, Patience);
            const QImage image = screen();
            QVERIFY2(colouredPixels(image) < 50,
                     qPrintable(QString::number(colouredPixels(image))));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(colouredPixels(screen()) > 1000, Patience);
        }
        QCOMPARE(m_wm.windows().size(), 1);
        playerctl(address, {QStringLiteral("position"), QStringLiteral("90+")});
        QTRY_VERIFY_WITH_TIMEOUT(players(file).isEmpty(), Patience);
    }
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

void TestE2eDesktop::pictureOrSoundIsWhatThePlayerSays_data()
{
    QTest::addColumn<QString>("source"); // ffmpeg's lavfi input
    QTest::addColumn<QStringList>("codec");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // korvani's, before the file
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("lit"); // the display held lit at the end

    const QStringList theora{QStringLiteral("-c:v"), QStringLiteral("libtheora"),
                             QStringLiteral("-an")};
    const QStringList mpeg4{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an")};
    const QStringList tagged{QStringLiteral("-metadata"), QStringLiteral("title=Ocean"),
                             QStringLiteral("-metadata"), QStringLiteral("artist=Nobody")};
    const QString picture = QStringLiteral("testsrc=duration=30:size=160x120:rate=25");
    const QString sound = QStringLiteral("sine=duration=30");
    // A name in the Audio patterns that holds a picture all the same.
    QTest::newRow("Theora in film.ogg")
        << picture << theora << QStringLiteral("film.ogg") << QStringList{} << true << true;
    // The user's word on the light holds whatever plays.
    QTest::newRow("-l 1 on a video")
        << picture << mpeg4 << QStringLiteral("clip.avi")
        << QStringList{QStringLiteral("-l"), QStringLiteral("1")} << true << false;
    QTest::newRow("a song with tags")
        << sound << tagged << QStringLiteral("song.mp3") << QStringList{} << false << false;
    QTest::newRow("sound in a name of the Video patterns")
        << sound << QStringList{} << QStringLiteral("sound.avi") << QStringList{} << false << false;
}

// The picture area is the player's; the page of a file without a picture, with its tags and
// where it is, only where the player says that there is none. The display is held lit for a
// picture, as the player says, not as the name's suffix does.
void TestE2eDesktop::pictureOrSoundIsWhatThePlayerSays()
{
    QFETCH(QString, source);
    QFETCH(QStringList, codec);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(bool, picture);
    QFETCH(bool, lit);

    const QTemporaryDir dir;
    const QString serviceLog = dir.filePath(QStringLiteral("service"));
    ScreenSaverOnABus screenSaver;
    QVERIFY(screenSaver.start(serviceLog));

    const QString file = m_media.filePath(name);
    QFile::remove(file);
    const QString error = makeClip(file, source, codec);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    // The names as the installed settings file has them: .ogg among the Audio ones.
    run.writeSettings("[Main]\nmaxCPU = true\nAudio = *.mp3 *.ogg\nVideo = *.avi\n"
                      "[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), screenSaver.address);
    run.start(options + QStringList{file});
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    const QString shot = m_media.filePath(QStringLiteral("page.png"));
    const auto screen = [&] {
        runOnDisplay(m_x.display(), QStringLiteral(IMPORT_BINARY),
                     {QStringLiteral("-window"), window, shot});
        return QImage(shot);
    };
    if (picture) {
        QTRY_VERIFY_WITH_TIMEOUT(colouredPixels(screen()) > 1000, Patience);
    } else {
        // Its text in white on black, and a page that moves on with the time played.
        QTRY_VERIFY_WITH_TIMEOUT(brightPixels(screen()) > 20, Patience);
        const QImage first = screen();
        QVERIFY2(colouredPixels(first) < 50, qPrintable(QString::number(colouredPixels(first))));
        QTRY_VERIFY_WITH_TIMEOUT(screen() != first, Patience);
    }
    // Held: the last call the stand-in heard is an Inhibit; else none, or an UnInhibit.
    const auto held = [&] {
        const QStringList calls = linesOf(serviceLog);
        return !calls.isEmpty() && calls.last().startsWith(QLatin1String("Inhibit "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(held(), lit, Patience);
    QVERIFY(XDoTool(m_x.display()).focus(window));
    QVERIFY(XDoTool(m_x.display()).key({QStringLiteral("q")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

void TestE2eDesktop::playerThatCannotStartLeavesAMessage_data()
{
    QTest::addColumn<bool>("pressKey");
    QTest::addColumn<bool>("random"); // the real player, given random bytes, instead of none
    QTest::newRow("no player: the message goes by itself") << false << false;
    QTest::newRow("no player: the message goes on a key") << true << false;
    QTest::newRow("random bytes: the player gives up with status 0") << false << true;
}

void TestE2eDesktop::playerThatCannotStartLeavesAMessage()
{
    QFETCH(bool, pressKey);
    QFETCH(bool, random);
    // The window shows "Cannot play NAME" for 3 s. A test held up for longer than that (a
    // sanitized build on a loaded machine) finds the program gone and tries again; a program
    // that never shows the message fails every attempt.
    for (int attempt = 0; attempt < 3; ++attempt) {
        KorvaniRun run;
        prepare(run, true, m_x.display());
        if (QTest::currentTestFailed())
            return;
        if (!random)
            run.setPlayer(QString()); // no player in the install tree
        const QString file = random ? m_random : m_clip;
        const QString name = QFileInfo(file).fileName();
        run.start({file});
        const QString window = ourWindow(run);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            run.standardError().contains("Cannot play " + QFile::encodeName(name) + '\n'),
            Patience);
        QCOMPARE(run.standardError().contains("The player ended with status"), !random);
        QElapsedTimer shown;
        shown.start();
        const XDoTool xdo(m_x.display());
        const bool visible = xdo.visibleWindows(run.processId()).contains(window);
        const QString title = xdo.windowName(window);
        if (visible && pressKey) {
            QVERIFY(xdo.focus(window));
            QVERIFY(xdo.key({QStringLiteral("space")}));
        }
        const bool inTime = visible && shown.elapsed() < 2000;
        QVERIFY(run.waitForFinished(Patience));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 1);
        if (!inTime)
            continue;
        QCOMPARE(title, name + QStringLiteral(" - Telvessa"));
        QCOMPARE(run.standardOutput().contains("KEY: 20\n"), pressKey);
        return;
    }
    QFAIL("the window never stayed to show the message");
}

void TestE2eDesktop::pickThatCannotBePlayedSaysSo_data()
{
    QTest::addColumn<bool>("unreadable"); // else random bytes
    QTest::newRow("random bytes") << false;
    QTest::newRow("unreadable") << true;
}

// A file the real player rejects, picked in the browser: "Cannot play NAME" in the window, then
// the browser again. As with a FILE, a test held up past the message's 3 s tries again.
void TestE2eDesktop::pickThatCannotBePlayedSaysSo()
{
    QFETCH(bool, unreadable);
    if (unreadable && !KorvaniRun::canRunUnprivileged())
        QSKIP("no user namespace for an unprivileged run here");
    const QString folder =
        m_media.filePath(unreadable ? QStringLiteral("locked") : QStringLiteral("noise"));
    const QString file = folder + QStringLiteral("/bad.avi");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::exists(file) || QFile::copy(m_random, file));
    if (unreadable)
        QVERIFY(QFile(file).setPermissions({}));
    for (int attempt = 0; attempt < 3; ++attempt) {
        KorvaniRun run;
        prepare(run, true, m_x.display());
        if (QTest::currentTestFailed())
            return;
        run.setUnprivileged(unreadable);
        run.start({QStringLiteral("-d"), folder});
        const QString window = ourWindow(run);
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool(m_x.display()).windowName(window),
                                  QStringLiteral("Telvessa"), Patience);
        const XDoTool xdo(m_x.display());
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(run.standardError().contains("Cannot play bad.avi\n"), Patience);
        QElapsedTimer shown;
        shown.start();
        const QString title = XDoTool(m_x.display()).windowName(window);
        const QString shot = m_media.filePath(QStringLiteral("cannot.png"));
        runOnDisplay(m_x.display(), QStringLiteral(IMPORT_BINARY),
                     {QStringLiteral("-window"), window, shot});
        const bool inTime = shown.elapsed() < 2000;
        // The browser comes back and takes keys; F2 leaves it.
        QTRY_COMPARE_WITH_TIMEOUT(XDoTool(m_x.display()).windowName(window),
                                  QStringLiteral("Telvessa"), Patience);
        QVERIFY(processIsRunning(run.processId()));
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("F2")}));
        QVERIFY(run.waitForFinished(Patience));
        QCOMPARE(run.exitCode(), 0);
        if (!inTime)
            continue;
        QCOMPARE(title, QStringLiteral("bad.avi - Telvessa"));
        // White text on black: the browser's light page is gone.
        const QImage image(shot);
        QVERIFY(brightPixels(image) > 20);
        QVERIFY(brightPixels(image) < image.width() * image.height() / 10);
        return;
    }
    QFAIL("the window never stayed to show the message");
}

void TestE2eDesktop::closeButtonOnEachWindow_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("closed"); // "file dialog", "about box" or "playback"
    for (const bool desktop : {true, false}) {
        const char *mode = desktop ? "desktop mode" : "handset mode";
        for (const char *closed : {"file dialog", "about box", "playback"})
            QTest::addRow("%s, %s", mode, closed) << desktop << QString::fromLatin1(closed);
    }
}

void TestE2eDesktop::closeButtonOnEachWindow()
{
    QFETCH(bool, desktop);
    QFETCH(QString, closed);
    KorvaniRun run;
    prepare(run, desktop, m_x.display());
    if (QTest::currentTestFailed())
        return;
    const QString clip = m_folder + QStringLiteral("/a.avi");
    const bool playback = closed == QLatin1String("playback");
    // The playback row plays the long clip, so that the close comes well before its end.
    run.start(playback ? QStringList{m_longClip} : QStringList{QStringLiteral("-d"), m_folder});
    const QString first = ourWindow(run);
    QVERIFY(!first.isEmpty());
    const XDoTool xdo(m_x.display());
    const qint64 program = run.processId();
    // WM_DELETE_WINDOW through the window manager, as its close button sends it.
    const auto closeButton = [&](const QString &window) { m_wm.close(window); };

    QString last = first; // the window the last close goes to
    qint64 player = 0;
    if (playback) {
        QTRY_VERIFY_WITH_TIMEOUT(!players(m_longClip).isEmpty(), Patience);
        player = players(m_longClip).first().first;
    } else if (closed == QLatin1String("about box")) {
        // Options menu: Play, About, ...; the about box is a window of its own on the handset.
        QVERIFY(xdo.focus(first));
        QVERIFY(xdo.key({QStringLiteral("F1")}));
        QStringList known{first};
        if (!desktop)
            known << xdo.waitForNewWindow(program, known, Patience);
        QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Return")}));
        const QString about = desktop ? first : xdo.waitForNewWindow(program, known, Patience);
        QVERIFY(!about.isEmpty());
        closeButton(about);
        // OK: the file dialog is back and takes keys, Return plays its current entry.
        if (!desktop)
            QVERIFY(xdo.waitForWindowGone(program, about, Patience));
        QVERIFY(xdo.focus(first));
        QVERIFY(xdo.key({QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(!players(clip).isEmpty(), Patience);
        player = players(clip).first().first;
        last = desktop ? first : newManagedWindow(program, {first});
        QVERIFY(!last.isEmpty());
    }

    closeButton(last);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    if (player != 0) {
        QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), Patience);
        QVERIFY(run.standardOutput().contains("MPlayer"));
    } else {
        QVERIFY(!run.standardOutput().contains("MPlayer")); // nothing played
    }
    QCOMPARE(run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")),
             !desktop && player != 0);
}

void TestE2eDesktop::realFocusLossPausesOnce()
{
    KorvaniRun run; // the recording player
    QVERIFY(run.installData());
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.activate(window));

    // A window of the test's own takes the focus, as a click on another program would.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    other.setProcessEnvironment(env);
    const QString title = QStringLiteral("another program ") + QString::number(run.processId());
    other.start(QStringLiteral(XMESSAGE_BINARY),
                {QStringLiteral("-title"), title, QStringLiteral("another program")});
    QString otherWindow;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(otherWindow = QString::fromLatin1(
                            runOnDisplay(m_x.display(), QStringLiteral(XDOTOOL_BINARY),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), title}))
                            .trimmed())
             .isEmpty(),
        Patience);
    QVERIFY(xdo.activate(otherWindow.section(QLatin1Char('\n'), 0, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().contains("FOCUS LOST"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(run.playerInput().contains("pausing_keep pause\n"), Patience);

    QVERIFY(run.stop(SIGTERM, Patience));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.playerInput().count("pausing_keep pause\n"), 1);
    other.kill();
    other.waitForFinished(5000);
}

void TestE2eDesktop::lostXServerGivesClockAndLightBack()
{
    const QTemporaryDir dir;
    const QString serviceLog = dir.filePath(QStringLiteral("service"));
    ScreenSaverOnABus screenSaver;
    QVERIFY(screenSaver.start(serviceLog));

    XServer x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    KorvaniRun run;
    prepare(run, false, x.display());
    if (QTest::currentTestFailed())
        return;
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), screenSaver.address);
    run.start({m_longClip});
    QVERIFY(!XDoTool(x.display()).waitForNewWindow(run.processId(), {}, Patience).isEmpty());
    QVERIFY(run.logLines().contains(QStringLiteral("pmtool -d 0")));
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(serviceLog).size(), 1, Patience);
    QVERIFY(linesOf(serviceLog).first().startsWith(QLatin1String("Inhibit ")));

    x.stop(); // as when the server goes or the window is killed from outside
    QVERIFY(run.waitForFinished(Patience));
    QVERIFY(run.logLines().contains(QStringLiteral("pmtool -d 1")));
    // The program has ended: whatever it gave back is in the log by now.
    QCOMPARE(linesOf(serviceLog).size(), 2);
    QVERIFY(linesOf(serviceLog).last().startsWith(QLatin1String("UnInhibit ")));
    QVERIFY(!linesOf(serviceLog).last().endsWith(QLatin1String("unknown")));
}

QTEST_GUILESS_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
