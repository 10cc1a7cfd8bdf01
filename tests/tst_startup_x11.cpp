// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the real program on a private X server (xcb), where Qt's application object
// takes its own options out of the command line and the file browser takes real keys: which
// command-line arguments reach the player, which folder the browser opens in, and a start with
// a standard descriptor closed. The player is the recording fake.
//
// Can be flaky on a heavily loaded machine only through the timeouts, which are generous.
#include "KorvaniRun.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

namespace {

constexpr int Patience = 30000;

QStringList expanded(QStringList list, const QString &root, const QString &display)
{
    for (QString &s : list) {
        s.replace(QLatin1String("ROOT"), root);
        s.replace(QLatin1String("DISPLAY"), display);
    }
    return list;
}

// The player's arguments without those that put a video into our window.
const QStringList slave{QStringLiteral("mplayer"), QStringLiteral("-slave")};

} // namespace

class TestStartupX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playerArguments_data();
    void playerArguments();
    void browserFolder_data();
    void browserFolder();
    void closedStandardDescriptor_data();
    void closedStandardDescriptor();

private:
    // A run on our display with the handset settings (or the given ones) and media in place.
    void prepare(KorvaniRun &run, const QByteArray &settings = QByteArray());

    XServer m_x;
};

void TestStartupX11::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
}

void TestStartupX11::prepare(KorvaniRun &run, const QByteArray &settings)
{
    QVERIFY(run.installData());
    // On xcb the mode would follow the platform: settings that do not choose it run the handset.
    if (settings.isEmpty())
        run.writeHandsetSettings("[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = false\n");
    else if (settings.contains("[Desktop]"))
        run.writeSettings(settings);
    else
        run.writeHandsetSettings(settings);
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), run.root());
    for (const char *name : {"media/clip.avi", "last/other.avi", "m\u00e9dia \u0444/song.mp3"})
        run.makeFile(QString::fromUtf8(name));
}

void TestStartupX11::playerArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("playerArgs");
    QTest::addColumn<bool>("withDisplay");

    const QString file = QStringLiteral("ROOT/media/clip.avi");
    QTest::newRow("FILE -geometry 100x100 -title T")
        << QStringList{file, QStringLiteral("-geometry"), QStringLiteral("100x100"),
                       QStringLiteral("-title"), QStringLiteral("T")}
        << QStringList{file,
                       file,
                       QStringLiteral("-geometry"),
                       QStringLiteral("100x100"),
                       QStringLiteral("-title"),
                       QStringLiteral("T")}
        << true;
    QTest::newRow("-- FILE -display :9")
        << QStringList{QStringLiteral("--"), file, QStringLiteral("-display"), QStringLiteral(":9")}
        << QStringList{file, file, QStringLiteral("-display"), QStringLiteral(":9")} << true;
    // Qt's own option before the file still reaches Qt: it is the only way to the display.
    QTest::newRow("-display before the file")
        << QStringList{QStringLiteral("-display"), QStringLiteral("DISPLAY"), file}
        << QStringList{file, file} << false;
}

void TestStartupX11::playerArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, playerArgs);
    QFETCH(bool, withDisplay);

    KorvaniRun run;
    prepare(run);
    if (!withDisplay)
        run.unsetEnv(QStringLiteral("DISPLAY"));
    run.start(expanded(args, run.root(), m_x.display()));
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QCOMPARE(run.playerArgs(), slave + expanded(playerArgs, run.root(), m_x.display()));
    QVERIFY(!XDoTool(m_x.display()).waitForNewWindow(run.processId()).isEmpty());
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
}

void TestStartupX11::browserFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("userSettings"); // non-empty: desktop mode with this user file
    QTest::addColumn<QString>("picked");

    QTest::newRow("FOLDER") << QStringList{QStringLiteral("ROOT/media")} << QByteArray()
                            << QStringLiteral("ROOT/media/clip.avi");
    QTest::newRow("-d with a UTF-8 folder")
        << QStringList{QStringLiteral("-d"), QStringLiteral("ROOT/m\u00e9dia \u0444")}
        << QByteArray() << QStringLiteral("ROOT/m\u00e9dia \u0444/song.mp3");
    const QByteArray lastFolder = "[Desktop]\nLastFolder = ROOT/last\n";
    QTest::newRow("desktop, the last folder")
        << QStringList{} << lastFolder << QStringLiteral("ROOT/last/other.avi");
    QTest::newRow("desktop, -d wins over the last folder")
        << QStringList{QStringLiteral("-d"), QStringLiteral("ROOT/media")} << lastFolder
        << QStringLiteral("ROOT/media/clip.avi");
}

void TestStartupX11::browserFolder()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, userSettings);
    QFETCH(QString, picked);

    KorvaniRun run;
    const QString root = QFileInfo(run.root()).canonicalFilePath();
    const bool desktop = !userSettings.isEmpty();
    prepare(run, desktop ? QByteArray("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n")
                         : QByteArray());
    const QString userFile = run.root() + QStringLiteral("/config/telvessa/Telvessa.ini");
    if (desktop)
        run.makeFile(QStringLiteral("config/telvessa/Telvessa.ini"),
                     userSettings.replace("ROOT", root.toUtf8()));

    run.start(expanded(args, root, QString()));
    const XDoTool xdo(m_x.display());
    const QString dialog = xdo.waitForNewWindow(run.processId());
    QVERIFY2(!dialog.isEmpty(), run.standardError().constData());
    QVERIFY(xdo.focus(dialog));
    // The only file of the folder is the current entry when the list opens.
    QVERIFY(xdo.key({QStringLiteral("Return")}));
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    const QString path = expanded({picked}, root, QString()).first();
    QCOMPARE(withoutDesktopOptions(run.playerArgs()), slave + QStringList{path});
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);

    if (desktop) {
        QFile file(userFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = "LastFolder = " + QFileInfo(path).path().toUtf8() + "\n";
        QVERIFY2(file.readAll().contains(stored), stored.constData());
    }
}

void TestStartupX11::closedStandardDescriptor_data()
{
    QTest::addColumn<int>("fd");
    QTest::newRow("stdout closed") << 1;
    QTest::newRow("stderr closed") << 2;
}

void TestStartupX11::closedStandardDescriptor()
{
    QFETCH(int, fd);
    KorvaniRun run;
    prepare(run);
    run.start({run.root() + QStringLiteral("/media/clip.avi")}, QString(), QString(),
              QStringLiteral("%1>&-").arg(fd));
    const XDoTool xdo(m_x.display());
    const QString window = xdo.waitForNewWindow(run.processId());
    QVERIFY(!window.isEmpty());
    QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("1"), QStringLiteral("Up"), QStringLiteral("F2")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.playerInput(),
             QByteArray("pausing_keep sub_delay -0.1\npausing_keep seek -10\nquit\n"));
    if (fd != 1)
        QVERIFY(run.standardOutput().startsWith("KEY: 31\nKEY: 1013\nKEY: 1031\n"));
}

QTEST_GUILESS_MAIN(TestStartupX11)

#include "tst_startup_x11.moc"
