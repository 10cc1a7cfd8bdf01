// SPDX-License-Identifier: GPL-2.0-or-later
// The installed program's file browser under a private X server, driven by keys typed with
// xdotool: walking folders and picking a file starts the player on that file's full path; the
// options menu toggles the CPU boost in the settings file and leaves without playing. While
// another program holds the settings file's lock, the window goes on all the same.
//
// The player is the recording fake, so nothing is decoded. Can be flaky on a heavily loaded
// machine only through the timeouts, which are generous.
#include "KorvaniRun.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/file.h>

namespace {

constexpr int Patience = 30000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether another process holds the flock() of the file at path.
bool lockedByOther(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace

class TestE2eBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keysPickAFile_data();
    void keysPickAFile();
    void optionsMenuTogglesCpuBoost_data();
    void optionsMenuTogglesCpuBoost();
    void lockHeldByAnotherProgram_data();
    void lockHeldByAnotherProgram();

private:
    // Installs the tree with the settings, makes the media folder and starts the browser on
    // it; returns the folder's canonical path and the dialog's window.
    void startBrowser(KorvaniRun &run, const QByteArray &settings, QString *folder,
                      QString *dialog);

    XServer m_x;
};

void TestE2eBrowser::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
}

void TestE2eBrowser::startBrowser(KorvaniRun &run, const QByteArray &settings, QString *folder,
                                  QString *dialog)
{
    QVERIFY(run.installData());
    if (settings.contains("[Desktop]"))
        run.writeSettings(settings);
    else
        run.writeHandsetSettings(settings);
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    // The list reads: "..", Sub, a.mp3, "b film.avi". Notes.txt matches no pattern; listed by
    // mistake it would stand before a.mp3 and move every pick below it.
    for (const char *name :
         {"media/Sub/c.mp3", "media/a.mp3", "media/b film.avi", "media/Notes.txt"})
        run.makeFile(QLatin1String(name));
    *folder = QFileInfo(run.root() + QStringLiteral("/media")).canonicalFilePath();

    run.start({QStringLiteral("-d"), *folder});
    *dialog = XDoTool(m_x.display()).waitForNewWindow(run.processId());
    QVERIFY(!dialog->isEmpty());
    QVERIFY(XDoTool(m_x.display()).focus(*dialog));
}

void TestE2eBrowser::keysPickAFile_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("picked");

    // Entry 1, current when a list opens, is Sub in the start folder and c.mp3 in Sub.
    QTest::newRow("last file, name with a blank")
        << QStringList{QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}
        << QStringLiteral("b film.avi");
    QTest::newRow("down and up again")
        << QStringList{QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Up"),
                       QStringLiteral("Return")}
        << QStringLiteral("a.mp3");
    QTest::newRow("file in the sub-folder")
        << QStringList{QStringLiteral("Return"), QStringLiteral("Return")}
        << QStringLiteral("Sub/c.mp3");
    QTest::newRow("into the sub-folder and back by ..")
        << QStringList{QStringLiteral("Return"), QStringLiteral("Up"), QStringLiteral("Return"),
                       QStringLiteral("Down"), QStringLiteral("Return")}
        << QStringLiteral("a.mp3");
}

void TestE2eBrowser::keysPickAFile()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, picked);

    KorvaniRun run;
    QString folder, dialog;
    startBrowser(run, "[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = false\n", &folder, &dialog);
    if (QTest::currentTestFailed())
        return;
    const XDoTool xdo(m_x.display());
    const qint64 program = run.processId();

    QVERIFY(xdo.key(keys));
    QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
    const QStringList args = run.playerArgs();
    QCOMPARE(args, (QStringList{QStringLiteral("mplayer"), QStringLiteral("-slave"),
                                folder + QLatin1Char('/') + picked}));

    // The playback window takes over from the dialog; F2 there ends player and program.
    const QString playback = xdo.waitForNewWindow(program, {dialog});
    QVERIFY(!playback.isEmpty());
    QVERIFY(xdo.focus(playback));
    QVERIFY(xdo.key({QStringLiteral("F2")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")));
    QCOMPARE(run.playerInput(), QByteArray("quit\n"));
}

void TestE2eBrowser::optionsMenuTogglesCpuBoost_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("boost on at start") << QByteArray("true") << QByteArray("false");
    QTest::newRow("boost off at start") << QByteArray("false") << QByteArray("true");
}

void TestE2eBrowser::optionsMenuTogglesCpuBoost()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    // The installed settings file, comments and all: only the maxCPU line may change.
    const QByteArray shipped = readAll(QStringLiteral(TELVESSA_SOURCE_DIR "/data/Telvessa.ini"));
    QVERIFY(shipped.contains("\nmaxCPU = true\n"));
    // The handset's behaviour: the shipped file with the desktop mode switched off.
    QVERIFY(shipped.contains("\nEnabled = auto\n"));
    QByteArray settings = shipped;
    settings.replace("\nEnabled = auto\n", "\nEnabled = false\n");
    QByteArray expected = settings;
    settings.replace("\nmaxCPU = true\n", "\nmaxCPU = " + before + '\n');
    expected.replace("\nmaxCPU = true\n", "\nmaxCPU = " + after + '\n');

    KorvaniRun run;
    QString folder, dialog;
    startBrowser(run, settings, &folder, &dialog);
    if (QTest::currentTestFailed())
        return;
    const XDoTool xdo(m_x.display());
    const qint64 program = run.processId();
    const QString ini = run.root() + QStringLiteral("/Telvessa.ini");

    // Menu entries: Play, About, CPU boost, Exit; Play is highlighted when it opens.
    QVERIFY(xdo.key({QStringLiteral("F1")}));
    const QString menu = xdo.waitForNewWindow(program, {dialog});
    QVERIFY(!menu.isEmpty());
    QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(readAll(ini), expected, Patience);
    QVERIFY(xdo.waitForWindowGone(program, menu));

    // Up from Play comes round to Exit.
    QVERIFY(xdo.key({QStringLiteral("F1")}));
    QVERIFY(!xdo.waitForNewWindow(program, {dialog}).isEmpty());
    QVERIFY(xdo.key({QStringLiteral("Up"), QStringLiteral("Return")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    // No player, and no clock commands, which belong to a launch.
    QCOMPARE(run.playerPid(), 0);
    for (const QString &line : run.logLines())
        QVERIFY2(!line.startsWith(QLatin1String("pmtool ")), qPrintable(line));
    QCOMPARE(readAll(ini), expected);
}

void TestE2eBrowser::lockHeldByAnotherProgram_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("signalWhileHeld"); // SIGTERM ends the program before the holder

    QTest::newRow("desktop pick: the folder stored once the holder lets go") << true << false;
    QTest::newRow("desktop pick: SIGTERM while held") << true << true;
    QTest::newRow("handset boost toggle: stored once the holder lets go") << false << false;
    QTest::newRow("handset boost toggle: SIGTERM while held") << false << true;
}

// Another program (flock(1) here) holds the lock of the file that takes the write: the window
// goes on answering keys and termination signals, nothing is written without the lock, and
// the value is written once the holder lets go.
void TestE2eBrowser::lockHeldByAnotherProgram()
{
    QFETCH(bool, desktop);
    QFETCH(bool, signalWhileHeld);

    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    QVERIFY2(!flock.isEmpty(), "flock(1) is needed");
    KorvaniRun run;
    const QString ini = run.root() + (desktop ? QStringLiteral("/config/telvessa/Telvessa.ini")
                                              : QStringLiteral("/Telvessa.ini"));
    if (desktop)
        run.makeFile(QStringLiteral("config/telvessa/Telvessa.ini"), "[Main]\nmaxCPU = false\n");
    QString folder, dialog;
    startBrowser(run,
                 desktop ? "[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n"
                         : "[Main]\nmaxCPU = false\n",
                 &folder, &dialog);
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = readAll(ini);
    QProcess holder;
    // cat holds the lock until its input ends, when the holder lets go.
    holder.start(flock, {ini, QStringLiteral("cat")});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(lockedByOther(ini), Patience);
    const XDoTool xdo(m_x.display());
    const qint64 program = run.processId();

    QByteArray stored;
    if (desktop) {
        // Sub is current: Down Return picks a.mp3, and the player starts on it.
        QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Return")}));
        QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
        QVERIFY(run.playerArgs().contains(folder + QStringLiteral("/a.mp3")));
        stored = "LastFolder = " + QFile::encodeName(folder) + '\n';
    } else {
        QVERIFY(xdo.key({QStringLiteral("F1")}));
        const QString menu = xdo.waitForNewWindow(program, {dialog});
        QVERIFY(!menu.isEmpty());
        QVERIFY(
            xdo.key({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
        QVERIFY(xdo.waitForWindowGone(program, menu));
        // The menu opens again: the window answers keys.
        QVERIFY(xdo.key({QStringLiteral("F1")}));
        QVERIFY(!xdo.waitForNewWindow(program, {dialog}).isEmpty());
        stored = "maxCPU = true\n";
    }
    QCOMPARE(holder.state(), QProcess::Running);
    QCOMPARE(readAll(ini), before);

    if (signalWhileHeld) {
        QVERIFY(run.stop(SIGTERM, Patience));
        QCOMPARE(readAll(ini), before);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        return;
    }
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(readAll(ini).contains(stored), Patience);
    QVERIFY(run.stop(SIGTERM, Patience));
    QVERIFY(readAll(ini).contains(stored));
}

QTEST_GUILESS_MAIN(TestE2eBrowser)
#include "tst_e2e_browser.moc"
