// SPDX-License-Identifier: GPL-2.0-or-later
// The installed program with the real mplayer under a private X server: keys typed on the
// playback window pause, seek and quit the player; a player that dies under it ends the
// program at the next key.
//
// The clip is made with ffmpeg at start and played with "-vo null -ao null", so the player
// needs neither a screen nor a sound device. What the player did is read from its status
// output, which it shares with the program's standard output. Can be flaky on a heavily
// loaded machine only through the timeouts, which are generous.
#include "KorvaniRun.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int Patience = 30000;
const QByteArray PauseBanner = "=====  PAUSE  =====";

// Ids of the processes whose command line holds argument; with playersOnly, only those that
// were started as "mplayer".
QList<qint64> processesWithArgument(const QString &argument, bool playersOnly)
{
    QList<qint64> found;
    const QByteArray wanted = QFile::encodeName(argument);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !processIsRunning(pid))
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.contains(wanted) && (!playersOnly || args.first() == "mplayer"))
            found << pid;
    }
    return found;
}

// The playback positions of the player's status lines ("V:  12.3 ..."), in order. The player
// ends each status line with a carriage return to write the next one over it.
QList<double> positions(const QByteArray &output)
{
    static const QRegularExpression status(QStringLiteral("(?:^|\\s)V:\\s*(-?\\d+\\.\\d+)"));
    QList<double> found;
    const QByteArray normalised = QByteArray(output).replace('\r', '\n');
    for (const QByteArray &line : normalised.split('\n')) {
        const QRegularExpressionMatch match = status.match(QString::fromLatin1(line));
        if (match.hasMatch())
            found << match.captured(1).toDouble();
    }
    return found;
}

// True when, from index from on, the position leaps ahead by at least step between two status
// lines in a row. Plain playback moves by a frame (0.04 s) from one line to the next.
bool leapsAhead(const QList<double> &list, qsizetype from, double step)
{
    for (qsizetype i = qMax<qsizetype>(from, 1); i < list.size(); ++i) {
        if (list[i] - list[i - 1] >= step)
            return true;
    }
    return false;
}

} // namespace

class TestE2ePlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keysPauseSeekAndQuit();
    void playerKilledFromOutside();

private:
    // Starts the program on the clip and waits until the player plays and the playback window
    // holds the keyboard.
    void startPlaying(KorvaniRun &run);

    XServer m_x;
    QTemporaryDir m_media;
    QString m_clip;
};

void TestE2ePlayback::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_media.isValid());
    // The folder's unique name makes the clip's path tell this test's player from any other.
    m_clip = m_media.filePath(QStringLiteral("clip.avi"));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral(FFMPEG_BINARY),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=duration=60:size=160x120:rate=25"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an"), m_clip});
    QVERIFY(ffmpeg.waitForFinished(120000));
    QVERIFY2(ffmpeg.exitCode() == 0 && QFile::exists(m_clip), ffmpeg.readAll().constData());
}

void TestE2ePlayback::cleanup()
{
    // A failed test must not leave its player behind.
    for (qint64 pid : processesWithArgument(m_clip, false))
        ::kill(pid_t(pid), SIGKILL);
}

void TestE2ePlayback::startPlaying(KorvaniRun &run)
{
    QVERIFY(run.installData());
    run.setPlayer(QStringLiteral(MPLAYER_BINARY));
    // The program hands the clip to the player twice: as the file, and again in front of the
    // options that follow it. MPlayer applies options written after a file to that file only,
    // so the first play would pick a video window and a sound device of its own; its settings
    // (HOME is the program folder) keep it on the null outputs too.
    QFile config(run.root() + QStringLiteral("/bin/.mplayer/config"));
    QVERIFY(config.open(QIODevice::Append));
    config.write("vo=null\nao=null\n");
    config.close();
    // The handset's behaviour, whatever the platform would choose.
    run.writeSettings("[Desktop]\nEnabled = false\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());

    run.start({m_clip, QStringLiteral("-vo"), QStringLiteral("null"), QStringLiteral("-ao"),
               QStringLiteral("null")});
    QTRY_VERIFY_WITH_TIMEOUT(!positions(run.standardOutput()).isEmpty() &&
                                 positions(run.standardOutput()).last() >= 0.5,
                             Patience);
    const XDoTool xdo(m_x.display());
    const QString window = xdo.waitForNewWindow(run.processId());
    QVERIFY(!window.isEmpty());
    QVERIFY(xdo.focus(window));
}

void TestE2ePlayback::keysPauseSeekAndQuit()
{
    KorvaniRun run;
    startPlaying(run);
    if (QTest::currentTestFailed())
        return;
    const XDoTool xdo(m_x.display());
    const QList<qint64> players = processesWithArgument(m_clip, true);
    QCOMPARE(players.size(), 1);

    // Down: +10 s.
    const qsizetype before = positions(run.standardOutput()).size();
    QVERIFY(!leapsAhead(positions(run.standardOutput()), 0, 5.0));
    QVERIFY(xdo.key({QStringLiteral("Down")}));
    QTRY_VERIFY_WITH_TIMEOUT(leapsAhead(positions(run.standardOutput()), before, 5.0), Patience);
    // The program writes its key traces out when it goes idle, so a trace may come after the
    // player's answer to the key; only its presence counts.
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().contains("KEY: 1015\n"), Patience);

    // Return: pause.
    QVERIFY(!run.standardOutput().contains(PauseBanner));
    QVERIFY(xdo.key({QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().contains(PauseBanner), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().contains("KEY: 1004\n"), Patience);

    // F2: the player and the program end.
    QVERIFY(xdo.key({QStringLiteral("F2")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.standardOutput().contains("KEY: 1031\n"));
    QVERIFY(run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")));
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(players.first()), Patience);
    QVERIFY(processesWithArgument(m_clip, false).isEmpty());
}

void TestE2ePlayback::playerKilledFromOutside()
{
    KorvaniRun run;
    startPlaying(run);
    if (QTest::currentTestFailed())
        return;
    const XDoTool xdo(m_x.display());
    const qint64 program = run.processId();
    const QList<qint64> players = processesWithArgument(m_clip, true);
    QCOMPARE(players.size(), 1);

    QCOMPARE(::kill(pid_t(players.first()), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(players.first()), Patience);
    QVERIFY(processIsRunning(program));

    // Left would seek; its write finds the channel closed and ends the run.
    QVERIFY(xdo.key({QStringLiteral("Left")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.standardOutput().contains("KEY: 1012\n"));
    // The short way out, not the quit key's.
    QVERIFY(!run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")));
}

QTEST_GUILESS_MAIN(TestE2ePlayback)
#include "tst_e2e_playback.moc"
