// The installed program in desktop mode with the real mplayer under a private X server with a
// window manager (openbox): the video plays inside our window, the program follows the
// player's end, and the window manager's close button ends the run in both modes. A handset
// run loses its X server and still gives the clock back.
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KorvaniRun.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int Patience = 60000;

QByteArray runTool(const QString &display, const QString &tool, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(tool, args);
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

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

int brightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
    return count;
}

} // namespace

class TestE2eDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void playsInsideOurWindow();
    void runsToTheEndAndEnds();
    void closeButtonEndsTheRun_data();
    void closeButtonEndsTheRun();
    void lostXServerGivesTheClockBack();

private:
    void prepare(KorvaniRun &run, bool desktop, const QString &display);
    QString ourWindow(const KorvaniRun &run) const;
    QStringList managedWindows() const;

    XServer m_x;
    QProcess m_wm;
    QTemporaryDir m_media;
    QTemporaryDir m_home;
    QString m_clip;
    QString m_longClip;
};

void TestE2eDesktop::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    m_wm.setProcessEnvironment(env);
    m_wm.start(QStringLiteral(OPENBOX_BINARY), {});
    QVERIFY(m_wm.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        !runTool(m_x.display(), QStringLiteral(WMCTRL_BINARY), {QStringLiteral("-m")}).isEmpty(),
        Patience);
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
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(
            QStringLiteral(FFMPEG_BINARY),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=duration=%1:size=160x120:rate=25").arg(seconds),
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-an"), file});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAll().constData());
    }
}

void TestE2eDesktop::cleanupTestCase()
{
    m_wm.kill();
    m_wm.waitForFinished(5000);
}

void TestE2eDesktop::cleanup()
{
    for (const QString &clip : {m_clip, m_longClip}) {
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
    return XDoTool(m_x.display()).waitForNewWindow(run.processId(), {}, Patience);
}

QStringList TestE2eDesktop::managedWindows() const
{
    const QByteArray list =
        runTool(m_x.display(), QStringLiteral(WMCTRL_BINARY), {QStringLiteral("-l")});
    return QString::fromLatin1(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    const QByteArray tree = runTool(m_x.display(), QStringLiteral("xwininfo"),
                                    {QStringLiteral("-tree"), QStringLiteral("-id"), window});
    QVERIFY2(tree.contains(child.toLatin1()), qPrintable(child + QLatin1Char(' ') + tree));
    QCOMPARE(environmentValue(player.first, "HOME"), QFile::encodeName(m_home.path()));
    const QString shot = m_media.filePath(QStringLiteral("shot.png"));
    const auto videoShown = [&] {
        runTool(m_x.display(), QStringLiteral(IMPORT_BINARY),
                {QStringLiteral("-window"), window, shot});
        return brightPixels(QImage(shot)) > 1000;
    };
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(), Patience);
    QCOMPARE(managedWindows().size(), 1);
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

void TestE2eDesktop::runsToTheEndAndEnds()
{
    KorvaniRun run;
    prepare(run, true, m_x.display());
    if (QTest::currentTestFailed())
        return;
    const QStringList before = listing(run.root());
    run.start({m_clip});
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(run.standardOutput().contains("V:"), run.standardError().constData()); // it played
    QVERIFY(players(m_clip).isEmpty());
    // No handset command ran, and nothing was written under the install root.
    QCOMPARE(run.logLines(), QStringList());
    QCOMPARE(listing(run.root()), before);
}

void TestE2eDesktop::closeButtonEndsTheRun_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("desktop mode") << true;
    QTest::newRow("handset mode") << false;
}

void TestE2eDesktop::closeButtonEndsTheRun()
{
    QFETCH(bool, desktop);
    KorvaniRun run;
    prepare(run, desktop, m_x.display());
    if (QTest::currentTestFailed())
        return;
    run.start({m_longClip});
    const QString window = ourWindow(run);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!players(m_longClip).isEmpty(), Patience);
    const qint64 player = players(m_longClip).first().first;

    // WM_DELETE_WINDOW through the window manager, as its close button sends it.
    runTool(m_x.display(), QStringLiteral(WMCTRL_BINARY),
            {QStringLiteral("-i"), QStringLiteral("-c"), window});
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), Patience);
    QCOMPARE(run.logLines().contains(QStringLiteral("busybox killall -SIGKILL mplayer")), !desktop);
}

void TestE2eDesktop::lostXServerGivesTheClockBack()
{
    XServer x;
    QVERIFY2(x.start(), qPrintable(x.error()));
    KorvaniRun run;
    prepare(run, false, x.display());
    if (QTest::currentTestFailed())
        return;
    run.start({m_longClip});
    QVERIFY(!XDoTool(x.display()).waitForNewWindow(run.processId(), {}, Patience).isEmpty());
    QVERIFY(run.logLines().contains(QStringLiteral("pmtool -d 0")));

    x.stop(); // as when the server goes or the window is killed from outside
    QVERIFY(run.waitForFinished(Patience));
    QVERIFY(run.logLines().contains(QStringLiteral("pmtool -d 1")));
}

QTEST_GUILESS_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
