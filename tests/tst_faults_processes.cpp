// SPDX-License-Identifier: GPL-2.0-or-later
// The player's process as the rest of the machine meets it, with the real korvani binary: an
// ended player's id handed to another process, a player that leaves a child running, a player
// that cannot be created, a termination signal while a slow clock command runs before it, a
// file name that holds what the player says once it plays.
//
// Where it can, the test runs in a process-id namespace of its own (unshare): there it can make
// the next process it starts take a given id (ns_last_pid), and nothing it starts outlives it.
#include "KorvaniRun.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char InNamespace[] = "TELVESSA_TEST_IN_PID_NAMESPACE";
const QByteArray BoostOff = "[Main]\nmaxCPU = false\n";

int runAndWait(const std::vector<const char *> &argv)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[0], const_cast<char *const *>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Runs this test program again as the first process of a new process-id namespace; returns
// only when no such namespace can be made here.
void reenterInPidNamespace(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(InNamespace))
        return;
    qputenv(InNamespace, "1");
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    // Any user where user namespaces are allowed; root also where they are not.
    const std::vector<std::vector<const char *>> ways = {
        {"unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "--map-root-user"},
        {"unshare", "--pid", "--fork", "--kill-child", "--mount-proc"}};
    for (std::vector<const char *> way : ways) {
        std::vector<const char *> probe = way;
        probe.insert(probe.end(), {"true", nullptr});
        if (runAndWait(probe) != 0)
            continue;
        way.insert(way.end(), {"--", self});
        way.insert(way.end(), argv + 1, argv + argc);
        way.push_back(nullptr);
        ::execvp(way[0], const_cast<char *const *>(way.data()));
    }
}

bool inPidNamespaceOfOurOwn()
{
    return ::getpid() == 1;
}

// The next process made in this namespace gets id (when nobody else makes one first).
bool nextProcessGets(qint64 id)
{
    QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    return last.open(QIODevice::WriteOnly) && last.write(QByteArray::number(id - 1)) > 0;
}

qint64 loggedNumber(const KorvaniRun &run, const QString &prefix)
{
    for (const QString &line : run.logLines()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toLongLong();
    }
    return 0;
}

} // namespace

class TestFaultsProcesses : public QObject
{
    Q_OBJECT

private slots:
    void endedPlayersIdTakenByAnother();
    void playerLeavesAChildRunning_data();
    void playerLeavesAChildRunning();
    void playerCannotBeCreated_data();
    void playerCannotBeCreated();
    void signalDuringTheClockRaise_data();
    void signalDuringTheClockRaise();
    void nameHoldsTheStartLine_data();
    void nameHoldsTheStartLine();
};

// Handset mode: the player ends by itself and a process of someone else's, the leader of a
// group of its own, takes its id. The exit sequence (SIGTERM runs it as F2 does), with its
// SIGKILL to the player's id, must not reach that process.
void TestFaultsProcesses::endedPlayersIdTakenByAnother()
{
    if (!inPidNamespaceOfOurOwn())
        QSKIP("no process-id namespace can be made here (unshare)");
    KorvaniRun run;
    run.writeHandsetSettings(BoostOff);
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("exit"));
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    const qint64 player = run.playerPid();
    QVERIFY(player > 1);
    // Taken in by the program: not even a defunct entry holds the id any more.
    const QString entry = QStringLiteral("/proc/%1").arg(player);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(entry), 10000);

    QProcess other;
    for (int attempt = 0; attempt < 5 && other.processId() != player; ++attempt) {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        QVERIFY(nextProcessGets(player));
        other.start(QStringLiteral("setsid"), {QStringLiteral("sleep"), QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
    }
    QCOMPARE(other.processId(), player);

    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")));
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(processIsRunning(player));
    other.kill();
    other.waitForFinished();
}

void TestFaultsProcesses::playerLeavesAChildRunning_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("handset mode: the child goes when the player ends") << false;
    QTest::newRow("desktop mode: the child goes, the run ends with 0") << true;
}

// A player that starts a child in its own process group and exits 0: nothing of it is left
// once it has ended, in either mode.
void TestFaultsProcesses::playerLeavesAChildRunning()
{
    QFETCH(bool, desktop);

    KorvaniRun run;
    if (desktop)
        run.writeSettings(BoostOff + "[Desktop]\nEnabled = true\n");
    else
        run.writeHandsetSettings(BoostOff);
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("background"));
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("CHILD "), 30000, true),
             run.standardError().constData());
    const qint64 child = loggedNumber(run, QStringLiteral("CHILD "));
    QVERIFY(child > 1);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(child), 10000);

    // The desktop run follows the player's end; the handset's waits for its quit key.
    if (desktop)
        QVERIFY(run.waitForFinished());
    else
        QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(!processIsRunning(child));
}

void TestFaultsProcesses::playerCannotBeCreated_data()
{
    QTest::addColumn<QStringList>("files");
    const QString first = QStringLiteral("clip.avi");
    QTest::newRow("desktop mode, one file: Cannot play, status 1") << QStringList{first};
    QTest::newRow("desktop mode, two files: the message, then the second plays")
        << QStringList{first, QStringLiteral("next.avi")};
}

// Only the first player of the run cannot be created, as with too many processes of the user.
void TestFaultsProcesses::playerCannotBeCreated()
{
    QFETCH(QStringList, files);

    KorvaniRun run;
    run.writeSettings(BoostOff + "[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAKE_VFORK));
    run.setEnv(QStringLiteral("TELVESSA_FAILED_VFORKS"), QStringLiteral("1"));
    // A sanitized program wants its runtime first of all the libraries; this one comes before.
    const QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    run.setEnv(QStringLiteral("ASAN_OPTIONS"),
               sanitizer + (sanitizer.isEmpty() ? QString() : QStringLiteral(":")) +
                   QStringLiteral("verify_asan_link_order=0"));
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("exit"));
    QStringList paths;
    for (const QString &file : files)
        paths << run.makeFile(file);
    run.start(paths);
    QVERIFY2(run.waitForFinished(60000), run.standardError().constData());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.standardError().contains("Cannot play clip.avi\n"),
             run.standardError().constData());
    QCOMPARE(run.playerArgs().contains(paths.last()), files.size() > 1);
}

void TestFaultsProcesses::signalDuringTheClockRaise_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("handset mode, SIGTERM: the clock is given back") << SIGTERM;
    QTest::newRow("handset mode, SIGHUP: the clock is given back") << SIGHUP;
}

// The signal comes while "pmtool -d 0" still runs, before the player exists.
void TestFaultsProcesses::signalDuringTheClockRaise()
{
    QFETCH(int, sig);

    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = true\n");
    run.setEnv(QStringLiteral("TELVESSA_PMTOOL_DELAY"), QStringLiteral("2"));
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("pmtool -d 0")), run.standardError().constData());
    QVERIFY(run.stop(sig));
    const QStringList log = run.logLines();
    QVERIFY2(log.contains(QStringLiteral("pmtool -d 1")), qPrintable(log.join(u'\n')));
    QVERIFY(log.indexOf(QStringLiteral("pmtool -d 1")) >
            log.indexOf(QStringLiteral("pmtool -d 0")));
}

void TestFaultsProcesses::nameHoldsTheStartLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shellWord"); // the name as the shell takes it
    QTest::newRow("the line inside the name")
        << QStringLiteral("x\nStarting playback...\ny.avi")
        << QStringLiteral("$'x\\nStarting playback...\\ny.avi'");
    QTest::newRow("a name that begins with -, passed as ./NAME")
        << QStringLiteral("-\nStarting playback...\n.avi")
        << QStringLiteral("-- $'-\\nStarting playback...\\n.avi'");
}

// Desktop mode, a text file: the player names the file and gives up without a start of its own.
void TestFaultsProcesses::nameHoldsTheStartLine()
{
    QFETCH(QString, name);
    QFETCH(QString, shellWord);

    KorvaniRun run;
    run.writeSettings(BoostOff + "[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("reject"));
    run.makeFile(name, "Only text, no picture.\n");
    run.start({}, {}, shellWord);
    QVERIFY2(run.waitForFinished(), run.standardError().constData());
    QVERIFY(run.logLines().contains(QStringLiteral("READY")));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.standardError().contains("Cannot play " + QFile::encodeName(name) + '\n'),
             run.standardError().constData());
}

int main(int argc, char **argv)
{
    reenterInPidNamespace(argc, argv);
    QCoreApplication app(argc, argv);
    TestFaultsProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_processes.moc"
