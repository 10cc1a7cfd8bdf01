// SPDX-License-Identifier: GPL-2.0-or-later
// The real korvani binary against a failing player, killed outright, and reading broken
// settings files. Runs end by SIGTERM, which runs the quit key's exit sequence; SIGKILL shows
// what happens when nothing of the program can run any more.
#include "KorvaniRun.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

const QByteArray BoostOff = "[Main]\nmaxCPU = false\n";

// The commands run before the player started, the clock boost among them.
QStringList beforePlayer(const QStringList &log)
{
    QStringList head;
    for (const QString &line : log) {
        if (line.startsWith(QLatin1String("PID ")))
            break;
        head << line;
    }
    return head;
}

} // namespace

class TestFaultsRun : public QObject
{
    Q_OBJECT

private slots:
    void failingPlayerThenSigterm_data();
    void failingPlayerThenSigterm();
    void sigkillTakesThePlayerAlong();
    void brokenSettingsFile_data();
    void brokenSettingsFile();
    void windowSystemOutOfReach_data();
    void windowSystemOutOfReach();
};

void TestFaultsRun::failingPlayerThenSigterm_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("killMidRun");
    QTest::newRow("player exits at once: status 0") << "exit" << false;
    QTest::newRow("player killed mid-run: status 0") << "read" << true;
    QTest::newRow("player closes its input but runs on: status 0, player ended")
        << "closestdin" << false;
}

void TestFaultsRun::failingPlayerThenSigterm()
{
    QFETCH(QString, mode);
    QFETCH(bool, killMidRun);

    KorvaniRun run;
    run.writeHandsetSettings(BoostOff);
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), mode);
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    const qint64 player = run.playerPid();
    QVERIFY(player > 0);
    if (killMidRun)
        QCOMPARE(::kill(pid_t(player), SIGKILL), 0);
    else if (mode == QLatin1String("exit"))
        QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), 10000);

    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), 10000);
}

void TestFaultsRun::sigkillTakesThePlayerAlong()
{
    KorvaniRun run;
    run.writeHandsetSettings(BoostOff);
    // Reads to the end of its input and then stays: only a signal can end it.
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("linger"));
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    const qint64 player = run.playerPid();
    QVERIFY(processIsRunning(player));

    QVERIFY(run.stop(SIGKILL));
    QCOMPARE(run.exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), 10000);
    // It was killed, not told: no exit sequence ran.
    QVERIFY(!run.logLines().contains(QStringLiteral("IN quit\\n")));
}

void TestFaultsRun::brokenSettingsFile_data()
{
    // What the settings file holds decides the clock boost before the player starts (maxCPU)
    // and whether the file is taken for audio (Audio).
    QTest::addColumn<QString>("kind"); // "file", "missing" or "folder"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("media");
    QTest::addColumn<bool>("boost");
    QTest::addColumn<bool>("audio");

    // Without a file to say Enabled = false, the mode is auto: off the handset the desktop's,
    // whose boost is no handset command.
    QTest::newRow("missing: boost on, *.mp3 is audio, no handset command")
        << "missing" << QByteArray() << "clip.mp3" << true << true;
    QTest::newRow("a folder in its place: the defaults, no handset command")
        << "folder" << QByteArray() << "clip.mp3" << true << true;

    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
    garbage.replace('[', '('); // no header can come of it by chance
    QTest::newRow("binary garbage: the defaults")
        << "file" << garbage << "clip.mp3" << true << true;

    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 64);
    big += "[Main]\nmaxCPU = true\nAudio = *.mp3\n";
    const QByteArray comment = "# " + QByteArray(98, 'x') + '\n';
    while (big.size() < 10 * 1024 * 1024)
        big += comment;
    big += "maxCPU = false\nAudio = *.avi\n";
    QTest::newRow("10 MB long, the values in force at its end: read")
        << "file" << big << "clip.avi" << false << true;

    QTest::newRow("CRLF line ends: values without CR")
        << "file" << QByteArray("[Main]\r\nmaxCPU = false\r\nAudio = *.avi\r\n") << "clip.avi"
        << false << true;
    QTest::newRow("UTF-8 byte order mark: Main is read")
        << "file" << QByteArray("\xEF\xBB\xBF[Main]\nmaxCPU = false\n") << "clip.mp3" << false
        << true;
    QTest::newRow("duplicate keys and groups: the last of each wins")
        << "file"
        << QByteArray("[Main]\nmaxCPU = true\nAudio = *.mp3\n[Other]\nmaxCPU = true\n"
                      "[Main]\nmaxCPU = on\nAudio = *.avi\nmaxCPU = off\n")
        << "clip.avi" << false << true;
    // Kept whole, ".avi" stands at position 1; with the quotes taken off it would stand at 0.
    QTest::newRow("commas, quotes and % in a value: kept whole")
        << "file" << QByteArray("[Main]\nmaxCPU = false\nAudio = \".avi\", %s%n%%\n") << "clip.avi"
        << false << true;
}

void TestFaultsRun::brokenSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, media);
    QFETCH(bool, boost);
    QFETCH(bool, audio);

    KorvaniRun run;
    // The file under test is written as it is, with the handset mode chosen at its end.
    const bool handset = kind == QLatin1String("file");
    const QByteArray written = content + "\n[Desktop]\nEnabled = false\n";
    if (handset)
        run.writeSettings(written);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(run.root()).mkdir(QStringLiteral("Telvessa.ini")));

    run.start({run.makeFile(media)});
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), 30000), run.standardError().constData());
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    const QStringList log = run.logLines();
    QCOMPARE(beforePlayer(log).contains(QStringLiteral("pmtool -d 0")), boost && handset);
    // The boost's second half writes the clock file, which no test machine has: the shell says so.
    QCOMPARE(run.standardError().contains("/sys/mpm/op"), boost && handset);
    if (!handset)
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^(busybox|pmtool) "))),
                 QStringList());
    QCOMPARE(run.standardError().contains("########audio\n"), audio);
    // SIGKILL has been sent; on a loaded machine the player may take a moment to go.
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(run.playerPid()), 10000);
    // The program only reads the settings file.
    if (handset) {
        QFile file(run.root() + QStringLiteral("/Telvessa.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == written);
    }
}

void TestFaultsRun::windowSystemOutOfReach_data()
{
    QTest::addColumn<bool>("handset");
    // Either mode connects to the window system before the clock boost and the player.
    QTest::newRow("handset mode, named file: nothing started") << true;
    QTest::newRow("desktop mode (auto off the handset): nothing started") << false;
}

void TestFaultsRun::windowSystemOutOfReach()
{
    QFETCH(bool, handset);

    KorvaniRun run;
    if (handset)
        run.writeHandsetSettings("[Main]\nmaxCPU = true\n");
    else
        run.writeSettings("[Main]\nmaxCPU = true\n");
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("linger"));
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), QStringLiteral(":9997"));
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY(run.waitForFinished());
    // Qt gives up on a platform it cannot reach with a fatal message.
    QCOMPARE(run.exitStatus(), QProcess::CrashExit);
    QVERIFY2(run.standardError().contains("could not connect to display"),
             run.standardError().constData());

    // Neither the boost nor its give-back, and no player that got as far as saying its id.
    QCOMPARE(run.logLines().filter(QRegularExpression(QStringLiteral("^(busybox|pmtool) "))),
             QStringList());
    QVERIFY(!run.standardError().contains("/sys/mpm/op"));
    QVERIFY2(run.playerPid() <= 0, run.standardError().constData());
}

QTEST_GUILESS_MAIN(TestFaultsRun)

#include "tst_faults_run.moc"
