// The real korvani binary started with command lines of every kind, against the recording
// fake player: what the player is started with, and how a run ends.
//
// Each run ends by SIGTERM, which runs the same exit sequence as the quit key; keys pressed
// on a real window are the end-to-end tests' part.
#include "KorvaniRun.h"

#include <QDir>
#include <QTest>

#include <csignal>

namespace {

// Starts the program through KorvaniRun, waits for the player's READY line in the shared log,
// stops the run, and then compares the log, the exit status and standard error with what the data
// row expects. The rows are written with placeholders, because the paths are known only once a
// KorvaniRun exists; expand() fills them in for both the arguments given and those expected. Clock
// commands land in the same log as the player's records, so most tests that play a file switch
// maxCPU off, while clock() and the signal test look for those commands.
const QString address = QStringLiteral("http://localhost/stream");

// Works on its own copy of the list and replaces a placeholder anywhere in a string, so
// "-hROOT/home" becomes "-h" followed by the run's folder and "/home". The match is
// case-sensitive.
QStringList expand(QStringList list, const KorvaniRun &run, const QString &file)
{
    for (QString &s : list) {
        s.replace(QLatin1String("FILE"), file);
        s.replace(QLatin1String("ADDRESS"), address);
        s.replace(QLatin1String("ROOT"), run.root());
    }
    return list;
}

// The expected list includes the player's argv[0], which is "mplayer" even when -p names another
// binary.
QStringList slave(const QStringList &rest)
{
    return QStringList{QStringLiteral("mplayer"), QStringLiteral("-slave")} + rest;
}

// What -f adds; the rows expect it after -slave and before the file.
const QStringList fast{QStringLiteral("-lavdopts"),
                       QStringLiteral("fast=1:lowres=1:skiploopfilter=nonkey")};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void playerStart_data();
    void playerStart();
    void argv0WithoutSlash();
    void usageErrors_data();
    void usageErrors();
    void fileChoiceRuns_data();
    void fileChoiceRuns();
    void playerThatCannotRun_data();
    void playerThatCannotRun();
    void terminationSignalsEndTheRun_data();
    void terminationSignalsEndTheRun();
    void clock_data();
    void clock();
    void audioDetection_data();
    void audioDetection();
};

void TestCommandLine::playerStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("playerArgs");
    QTest::addColumn<QString>("home");

    // The home expected without -h: the program's own folder, with its final slash. A folder given
    // by -h is expected exactly as typed, so those rows have none.
    const QString bin = QStringLiteral("ROOT/bin/");
    QTest::newRow("file") << QStringList{"FILE"} << slave({"FILE", "FILE"}) << bin;
    QTest::newRow("-f file") << QStringList{"-f", "FILE"} << slave(fast + QStringList{"FILE", "FILE"})
                             << bin;
    QTest::newRow("-f file and player options")
        << QStringList{"-f", "FILE", "-vo", "null"}
        << slave(fast + QStringList{"FILE", "FILE", "-vo", "null"}) << bin;
    QTest::newRow("file then player options")
        << QStringList{"FILE", "-vo", "null", "-ao", "null"}
        << slave({"FILE", "FILE", "-vo", "null", "-ao", "null"}) << bin;
    QTest::newRow("address") << QStringList{"-u", "ADDRESS"} << slave({"ADDRESS"}) << bin;
    QTest::newRow("address and -- options")
        << QStringList{"-u", "ADDRESS", "--", "-vo", "null"} << slave({"ADDRESS", "-vo", "null"})
        << bin;
    // With both given, the address stands between the two mentions of the file.
    QTest::newRow("file and address") << QStringList{"-uADDRESS", "FILE"}
                                      << slave({"FILE", "ADDRESS", "FILE"}) << bin;
    // The first argument that is not an option ends the program's own options, so this -u goes to
    // the player untouched.
    QTest::newRow("-u after the file passes through")
        << QStringList{"FILE", "-u", "ADDRESS"} << slave({"FILE", "FILE", "-u", "ADDRESS"}) << bin;
    QTest::newRow("-h") << QStringList{"-hROOT/home", "FILE"} << slave({"FILE", "FILE"})
                        << QStringLiteral("ROOT/home");
    // -f takes no value, so h is read as the next option and the rest of the word is its value.
    QTest::newRow("grouped -f and -h") << QStringList{"-fhROOT/home", "FILE"}
                                       << slave(fast + QStringList{"FILE", "FILE"})
                                       << QStringLiteral("ROOT/home");
    QTest::newRow("-p runs another player as mplayer")
        << QStringList{"-pROOT/elsewhere/player", "FILE"} << slave({"FILE", "FILE"}) << bin;
}

void TestCommandLine::playerStart()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, playerArgs);
    QFETCH(QString, home);

    KorvaniRun run;
    run.writeSettings("[Main]\nmaxCPU = false\n");
    const QString file = run.makeFile(QStringLiteral("media/clip.avi"));
    QDir().mkpath(run.root() + QStringLiteral("/elsewhere"));
    QFile::link(QStringLiteral(FAKE_PLAYER_BINARY), run.root() + QStringLiteral("/elsewhere/player"));
    if (args.first().startsWith(QLatin1String("-p")))
        run.setPlayer(QString()); // only the -p player can start

    run.start(expand(args, run, file));
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), qPrintable(run.standardError()));
    QCOMPARE(run.playerArgs(), expand(playerArgs, run, file));
    // expand() takes a list, so the single string is wrapped in one and taken out again.
    QCOMPARE(run.playerHome(), expand({home}, run, file).first());

    const QStringList log = run.logLines();
    // An ignored signal stays ignored across exec, so the SIGPIPE line shows that the player does
    // not inherit such a setting. The FD lines below must be just the three standard ones: another
    // descriptor leaked to the player would add a line.
    QVERIFY(log.contains(QStringLiteral("STDIN pipe")));
    QVERIFY(log.contains(QStringLiteral("SIGPIPE default")));
    QStringList descriptors = log.filter(QRegularExpression(QStringLiteral("^FD ")));
    QCOMPARE(descriptors, (QStringList{"FD 0", "FD 1", "FD 2"}));

    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QByteArray err = run.standardError();
    QVERIFY(err.startsWith("GUI for MPlayer\n"));
    // The count looks at whole entries of the unexpanded row: 2 when a file plays, so the message
    // is expected; 0 for the two rows with only an address, so it must be absent.
    QCOMPARE(err.contains("File exist\n"), playerArgs.count(QStringLiteral("FILE")) > 1);
}

void TestCommandLine::argv0WithoutSlash()
{
    KorvaniRun run;
    // Read relative to the working folder: with it, no clock commands run.
    run.writeSettings("[Main]\nmaxCPU = false\n");
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.setWorkingDirectory(run.root() + QStringLiteral("/bin"));

    run.start({file}, QStringLiteral("korvani"));
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), qPrintable(run.standardError()));
    QCOMPARE(run.playerArgs(), slave({file, file}));
    // The whole line must match, so the home is empty: an argv[0] without a slash names no folder
    // to take it from.
    QVERIFY(run.logLines().contains(QStringLiteral("HOME ")));
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    // Proves that the settings file was found: without the setting the boost is on, as the last
    // row of clock_data() shows, and pmtool would be in the log.
    QVERIFY(run.logLines().filter(QStringLiteral("pmtool")).isEmpty());
}

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{"-x"};
    QTest::newRow("-d without its folder") << QStringList{"-d"};
    QTest::newRow("-u without its address") << QStringList{"-u"};
    QTest::newRow("-l without its value") << QStringList{"-f", "-l"};
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    KorvaniRun run;
    run.start(args);
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    // Only the low eight bits of an exit value reach the parent, so -1 would also be seen as 255.
    QCOMPARE(run.exitCode(), 255);
    const QByteArray err = run.standardError();
    QVERIFY2(err.endsWith("Usage: korvani [ -d DIR ] [ -u URL ] [ -l LIGHT(O-AUTO, 1-ON) ] "
                          "[ -- MPLAYER_OPTIONS]\n"),
             err.constData());
    QVERIFY(err.contains("korvani: ")); // the parser's own report comes first
    // Neither a player nor a clock command was started before the arguments were refused.
    QVERIFY(run.logLines().isEmpty());
}

void TestCommandLine::fileChoiceRuns_data()
{
    QTest::addColumn<QStringList>("args");
    // A folder is no file to play: the browser opens in it.
    QTest::newRow("-d FOLDER") << QStringList{"-d", "ROOT/media"};
    // Neither "-l" nor "1" names a file, and the check looks no further than the second.
    QTest::newRow("-l 1 FILE") << QStringList{"-l", "1", "FILE"};
}

void TestCommandLine::fileChoiceRuns()
{
    QFETCH(QStringList, args);
    KorvaniRun run;
    const QString file = run.makeFile(QStringLiteral("media/clip.avi"));
    run.start(expand(args, run, file));
    QTRY_VERIFY_WITH_TIMEOUT(run.standardError().contains("ZFileOpenDialog"), 30000);
    QVERIFY(!run.standardError().contains("File exist"));
    // SIGKILL cannot be handled, so no exit sequence adds to the log, and the check below covers
    // only the time up to the open browser.
    QVERIFY(run.stop(SIGKILL));
    QVERIFY(run.logLines().isEmpty());
}

void TestCommandLine::playerThatCannotRun_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestCommandLine::playerThatCannotRun()
{
    QFETCH(bool, present);
    KorvaniRun run;
    run.writeSettings("[Main]\nmaxCPU = false\n");
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.setPlayer(present ? run.makeFile(QStringLiteral("not-a-player"), "#!/bin/sh\n") : QString());
    run.start({file});
    // The window opens all the same and the program waits for keys.
    QTest::qWait(500);
    // A wait of 0 ms only asks whether the process has ended; here it must still be running.
    QCOMPARE(run.waitForFinished(0) ? QProcess::NotRunning : QProcess::Running, QProcess::Running);
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.playerArgs().isEmpty());
}

void TestCommandLine::terminationSignalsEndTheRun_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestCommandLine::terminationSignalsEndTheRun()
{
    QFETCH(int, sig);
    KorvaniRun run;
    run.writeSettings("[Main]\nmaxCPU = true\n");
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("linger"));
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.start({file});
    QVERIFY(run.waitForLog(QStringLiteral("READY")));
    QVERIFY(run.stop(sig));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    // Clock back, every player ended, "quit" sent and the channel closed, in that order.
    QStringList tail = run.logLines();
    // Cuts off everything up to READY, including the "pmtool -d 0" that maxCPU = true puts before
    // the player's start.
    tail = tail.mid(tail.indexOf(QStringLiteral("READY")) + 1);
    // The log shows the line end after quit as a backslash and an n, hence the doubled backslash.
    QCOMPARE(tail, (QStringList{"pmtool -d 1", "busybox killall -SIGKILL mplayer", "IN quit\\n",
                                "EOF"}));
    // SIGKILL has been sent; on a loaded machine the player may take a moment to go.
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(run.playerPid()), 10000);
}

void TestCommandLine::clock_data()
{
    QTest::addColumn<QByteArray>("maxCPU");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QStringList raise{"pmtool -d 0"};
    const QStringList restore{"pmtool -d 1"};
    QTest::newRow("boost on, video") << QByteArray("true") << "clip.avi" << raise << restore;
    QTest::newRow("boost on, audio") << QByteArray("yes") << "song.mp3" << raise << restore;
    QTest::newRow("boost off") << QByteArray("false") << "clip.avi" << QStringList() << QStringList();
    // A null value means that clock() writes no settings file at all.
    QTest::newRow("no setting means on") << QByteArray() << "clip.avi" << raise << restore;
}

void TestCommandLine::clock()
{
    QFETCH(QByteArray, maxCPU);
    QFETCH(QString, fileName);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    KorvaniRun run;
    if (!maxCPU.isNull())
        run.writeSettings("[Main]\nmaxCPU = " + maxCPU + "\n");
    run.start({run.makeFile(fileName)});
    QVERIFY(run.waitForLog(QStringLiteral("READY")));
    QVERIFY(run.stop(SIGTERM));

    const QStringList log = run.logLines();
    const int ready = int(log.indexOf(QStringLiteral("READY")));
    // Collects what was logged before the player's PID line. The clock must be raised before the
    // player starts, so a late "pmtool -d 0" fails here; with the boost off, nothing may come
    // first.
    QStringList head;
    for (const QString &line : log) {
        if (line.startsWith(QLatin1String("PID ")))
            break;
        head << line;
    }
    QCOMPARE(head, before);
    // After READY the log also holds the player's own records, such as the quit it read, so only
    // the pmtool lines are compared.
    QCOMPARE(log.mid(ready + 1).filter(QStringLiteral("pmtool")), after);
}

void TestCommandLine::audioDetection_data()
{
    QTest::addColumn<QByteArray>("audioPatterns");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("audio");
    QTest::newRow("default pattern, upper-case extension") << QByteArray() << "SONG.MP3" << true;
    // With the row above: the case of the file name does not matter, but a pattern in capitals
    // does not match.
    QTest::newRow("upper-case pattern, lower-case file") << QByteArray("*.MP3") << "song.mp3" << false;
    QTest::newRow("second of several patterns") << QByteArray("*.ogg *.mp3") << "a.mp3" << true;
    QTest::newRow("four-letter extension") << QByteArray("*.flac") << "take.flac" << true;
    // The extension is in the list, but at its very first position, and that is not taken as a
    // match; in "*.mp3" it stands one character further on.
    QTest::newRow("match at the start does not count") << QByteArray(".mp3 *.ogg") << "x.mp3" << false;
    QTest::newRow("name of exactly four characters") << QByteArray() << ".mp3" << true;
    // Too short to match, although "mp3" also stands in the list as a word of its own.
    QTest::newRow("name of three characters") << QByteArray("*.mp3 mp3") << "mp3" << false;
    QTest::newRow("video file") << QByteArray() << "clip.avi" << false;
}

void TestCommandLine::audioDetection()
{
    QFETCH(QByteArray, audioPatterns);
    QFETCH(QString, fileName);
    QFETCH(bool, audio);

    KorvaniRun run;
    QByteArray ini = "[Main]\nmaxCPU = false\n";
    // Null leaves the key out, so that the program's default patterns apply.
    if (!audioPatterns.isNull())
        ini += "Audio = " + audioPatterns + "\n";
    run.writeSettings(ini);
    // Started from the file's folder with the bare name, so the name is all the program sees.
    run.makeFile(QStringLiteral("media/") + fileName);
    run.setWorkingDirectory(run.root() + QStringLiteral("/media"));
    run.start({fileName});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), qPrintable(run.standardError()));
    QVERIFY(run.stop(SIGTERM));
    // Compared both ways: the marker must be there for audio and absent otherwise. The run has
    // ended by now, so its output is complete.
    QCOMPARE(run.standardError().contains("########audio\n"), audio);
}

// The windows belong to the started program, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TestCommandLine)

#include "tst_cmdline.moc"
