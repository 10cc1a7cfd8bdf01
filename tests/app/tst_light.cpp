// SPDX-License-Identifier: GPL-2.0-or-later
// The display light during playback, against a screen saver service of the test's own on a
// session bus of the test's own (the test runs under dbus-run-session).
//
// The command-line rows run the real binary and end it by SIGTERM, which runs the quit key's
// exit sequence; the quit key itself is pressed in-process on the playback window.
#include "KorvaniRun.h"
#include "WindowDriver.h"
#include "app/HandsetForms.h"
#include "app/ModeForms.h"
#include "app/MyZDialog.h"
#include "base/RunState.h"
#include "core/HandsetKeys.h"
#include "handset/LightManager.h"
#include "handset/ZApplication.h"

#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

class TestLight : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void overrideByCommandLine_data();
    void overrideByCommandLine();
    void releasedAtTheQuitKey();
    void noSessionBus();

private:
    QStringList serviceLog() const;

    QTemporaryDir m_dir;
    QProcess m_service;
};

void TestLight::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run this test under dbus-run-session");
    std::signal(SIGPIPE, SIG_IGN);
    useHandsetStandIns(m_dir.filePath(QStringLiteral("standins")));
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QStringLiteral(FAKE_SCREENSAVER), {m_dir.filePath(QStringLiteral("service"))});
    QByteArray out;
    while (!out.contains("ready\n") && m_service.waitForReadyRead(30000))
        out += m_service.readAllStandardOutput();
    // The stand-in gives up when the name is taken: a desktop's own screen saver, so this is
    // not a bus of the test's own.
    QVERIFY2(out == "ready\n", "the screen saver stand-in did not start: run this test through "
                               "ctest (dbus-run-session), never on the desktop's bus");
}

void TestLight::cleanupTestCase()
{
    m_service.kill();
    m_service.waitForFinished();
}

void TestLight::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("service")));
}

QStringList TestLight::serviceLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("service")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Cookies count across the service's run; the words before them are what matters.
    for (QString &line : lines)
        line = line.section(QLatin1Char(' '), 0, 0);
    return lines;
}

void TestLight::overrideByCommandLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("held");
    QTest::newRow("video holds the light") << QStringList() << "clip.avi" << true;
    QTest::newRow("audio leaves it") << QStringList() << "song.mp3" << false;
    QTest::newRow("-l1 leaves it for a video")
        << QStringList{QStringLiteral("-l1")} << "clip.avi" << false;
    QTest::newRow("-l0 keeps the default")
        << QStringList{QStringLiteral("-l0")} << "clip.avi" << true;
    // Only a value that begins with 0 keeps the default, whatever else it is.
    QTest::newRow("-l2 leaves it") << QStringList{QStringLiteral("-l2")} << "clip.avi" << false;
    QTest::newRow("-lx leaves it") << QStringList{QStringLiteral("-lx")} << "clip.avi" << false;
    QTest::newRow("-l with an empty value leaves it")
        << QStringList{QStringLiteral("-l"), QStringLiteral("")} << "clip.avi" << false;
    QTest::newRow("-l05 keeps the default")
        << QStringList{QStringLiteral("-l05")} << "clip.avi" << true;
}

void TestLight::overrideByCommandLine()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fileName);
    QFETCH(bool, held);

    KorvaniRun run;
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    run.start(options + QStringList{run.makeFile(fileName)});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    if (held)
        QTRY_COMPARE_WITH_TIMEOUT(serviceLog(), QStringList{QStringLiteral("Inhibit")}, 30000);
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);

    const QByteArray err = run.standardError();
    if (held) {
        QCOMPARE(serviceLog(),
                 (QStringList{QStringLiteral("Inhibit"), QStringLiteral("UnInhibit")}));
        QVERIFY(err.contains("Connect tu LM server\nSet light on 2 hource\n"));
        QVERIFY(err.contains("Set normal light\n"));
    } else {
        QVERIFY(serviceLog().isEmpty());
        QVERIFY(!err.contains("Connect tu LM server"));
    }
}

void TestLight::releasedAtTheQuitKey()
{
    int pfd[2];
    QVERIFY(::pipe2(pfd, O_CLOEXEC | O_NONBLOCK) == 0);
    RunState run;
    run.mfd = pfd[1];
    run.maxCPU = false;

    auto *window = new MyZDialog(run, handsetForms().run, false);
    QVERIFY(window->lightIsOn());
    QCOMPARE(LM_waitForRequests(30000), 0);
    QCOMPARE(serviceLog(), QStringList{QStringLiteral("Inhibit")});

    QVERIFY(quitsWithin([window] { release(window, HandsetKey::F2); }));
    QCOMPARE(LM_waitForRequests(30000), 0);
    QCOMPARE(serviceLog(), (QStringList{QStringLiteral("Inhibit"), QStringLiteral("UnInhibit")}));

    // Released once: the window's end does not release it again.
    delete window;
    QCOMPARE(LM_waitForRequests(30000), 0);
    QCOMPARE(serviceLog().size(), 2);
    ::close(pfd[0]);
}

void TestLight::noSessionBus()
{
    KorvaniRun run; // its environment names a bus that does not exist
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    const QByteArray err = run.standardError();
    QVERIFY2(err.contains("Connect tu LM server\nError init lignt manager\n"), err.constData());
    QVERIFY(!err.contains("Set light on 2 hource"));
    QVERIFY(!err.contains("Set normal light"));
    QVERIFY(serviceLog().isEmpty());
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TestLight test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_light.moc"
