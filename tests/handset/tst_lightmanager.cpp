// SPDX-License-Identifier: GPL-2.0-or-later
#include "SilentBus.h"
#include "handset/LightManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Runs under a session bus of its own (dbus-run-session, see platform_services.cmake) and talks
// to tests/fake_screensaver, started afresh for each test. Starting a child and waiting for its
// name on the bus can be slow on a loaded machine; the waits are generous for that reason.

namespace {

const QString ScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const char NoBusChild[] = "--no-bus-child";
// Well above the bounds of a connect and a call.
constexpr int Wait = 15000;

// Waits until the light manager has done what it was asked.
bool done()
{
    return LM_waitForRequests(Wait) == 0;
}

// The cookie of an "Inhibit Telvessa <reason> -> <cookie>" line, or an empty string.
QString grantedCookie(const QString &line)
{
    static const QRegularExpression inhibit(QStringLiteral("^Inhibit Telvessa \\S.* -> (\\d+)$"));
    return inhibit.match(line).captured(1);
}

bool screenSaverOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(ScreenSaver);
}

} // namespace

class TstLightManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inhibitReplaceRelease();
    void handles();
    void lastDisconnectReleases();
    void releasedAfterTheGivenSeconds();
    void serviceMissing();
    void serviceHung();
    void serviceGoneWhileHeld();
    void sessionBusAddress_data();
    void sessionBusAddress();

private:
    void startFake(const QStringList &options = {});
    void stopFake();
    int connectLm();
    QStringList log() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_fake;
    QVector<int> m_handles;
};

void TstLightManager::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "needs a session bus of its own: run through ctest (dbus-run-session)");
    QVERIFY(!screenSaverOnBus());
}

void TstLightManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstLightManager::cleanup()
{
    for (int handle : std::as_const(m_handles))
        LM_app_disconnect(handle);
    m_handles.clear();
    QVERIFY(done());
    stopFake();
}

void TstLightManager::startFake(const QStringList &options)
{
    m_fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_fake.start(QStringLiteral(FAKE_SCREENSAVER),
                 QStringList{m_dir->filePath(QStringLiteral("log"))} + options);
    QVERIFY2(m_fake.waitForStarted(10000), qPrintable(m_fake.errorString()));
    QByteArray out;
    while (!out.contains("ready\n") && m_fake.waitForReadyRead(10000))
        out += m_fake.readAllStandardOutput();
    QCOMPARE(out, QByteArray("ready\n"));
}

void TstLightManager::stopFake()
{
    if (m_fake.state() == QProcess::NotRunning)
        return;
    m_fake.kill();
    m_fake.waitForFinished(10000);
    // The bus drops the name once it sees the socket close; the next test needs it free.
    QTRY_VERIFY_WITH_TIMEOUT(!screenSaverOnBus(), 10000);
}

int TstLightManager::connectLm()
{
    const int handle = LM_app_connect();
    if (handle >= 0)
        m_handles.append(handle);
    return handle;
}

QStringList TstLightManager::log() const
{
    QFile file(m_dir->filePath(QStringLiteral("log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstLightManager::inhibitReplaceRelease()
{
    startFake();
    QVERIFY(connectLm() >= 0);
    QVERIFY(done());
    QVERIFY(log().isEmpty()); // connecting asks the screen saver nothing

    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 1);
    const QString first = grantedCookie(log().at(0));
    QVERIFY2(!first.isEmpty(), qPrintable(log().at(0)));

    // A second hold replaces the first: granted first, then the old one released.
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 3);
    const QString second = grantedCookie(log().at(1));
    QVERIFY2(!second.isEmpty() && second != first, qPrintable(log().at(1)));
    QCOMPARE(log().at(2), QStringLiteral("UnInhibit ") + first);

    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QCOMPARE(log().mid(3), QStringList{QStringLiteral("UnInhibit ") + second});

    // Nothing held: succeeds without a call.
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 4);
    QVERIFY(LM_overrideDisplayTimer(-1) != 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 4);
}

void TstLightManager::handles()
{
    startFake();
    const int a = connectLm();
    const int b = connectLm();
    QVERIFY(a >= 0);
    QVERIFY(b >= 0);
    QVERIFY(a != b);

    QCOMPARE(LM_app_disconnect(a), 0);
    QVERIFY(LM_app_disconnect(a) != 0);
    QVERIFY(LM_app_disconnect(b + 1000) != 0);
    QCOMPARE(LM_app_disconnect(b), 0);

    // Without an open handle there is no connection to hold the screen saver with.
    QVERIFY(LM_overrideDisplayTimer(7200) != 0);
    QVERIFY(done());
    QVERIFY(log().isEmpty());

    // Connecting again after everything was closed works as the first time.
    QVERIFY(connectLm() >= 0);
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 1);
    QVERIFY(!grantedCookie(log().at(0)).isEmpty());
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 2);
}

void TstLightManager::lastDisconnectReleases()
{
    startFake();
    const int a = connectLm();
    const int b = connectLm();
    QVERIFY(a >= 0 && b >= 0);
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    const QString cookie = grantedCookie(log().value(0));
    QVERIFY(!cookie.isEmpty());

    QCOMPARE(LM_app_disconnect(a), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 1); // b still holds the connection
    QCOMPARE(LM_app_disconnect(b), 0);
    QVERIFY(done());
    QCOMPARE(log(), QStringList({log().at(0), QStringLiteral("UnInhibit ") + cookie}));
}

void TstLightManager::releasedAfterTheGivenSeconds()
{
    startFake();
    QVERIFY(connectLm() >= 0);
    QCOMPARE(LM_overrideDisplayTimer(1), 0);
    QVERIFY(done());
    const QString cookie = grantedCookie(log().value(0));
    QVERIFY(!cookie.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(log().size(), 2, 15000);
    QCOMPARE(log().at(1), QStringLiteral("UnInhibit ") + cookie);
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 2); // already released, not released twice
}

void TstLightManager::serviceMissing()
{
    QVERIFY(connectLm() >= 0); // the bus is there, the screen saver is not
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^ScreenSaverInhibitor: Inhibit failed")));
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    QCOMPARE(LM_overrideDisplayTimer(0), 0); // nothing was granted, so nothing to release
    QVERIFY(done());
}

void TstLightManager::serviceHung()
{
    startFake({QStringLiteral("--no-reply")});
    QVERIFY(connectLm() >= 0);
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^ScreenSaverInhibitor: Inhibit failed")));
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    // The caller does not wait for the service: once the service has the request, it is still
    // waiting for the answer that never comes.
    QTRY_COMPARE_WITH_TIMEOUT(log().size(), 1, Wait);
    QVERIFY(LM_waitForRequests(0) != 0);
    // Then the call runs out of time rather than waiting for ever.
    QVERIFY(done());
    QVERIFY(log().at(0).endsWith(QStringLiteral(" -> none")));
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 1);
}

void TstLightManager::serviceGoneWhileHeld()
{
    startFake();
    QVERIFY(connectLm() >= 0);
    QCOMPARE(LM_overrideDisplayTimer(7200), 0);
    QVERIFY(done());
    QCOMPARE(log().size(), 1);
    stopFake();

    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^ScreenSaverInhibitor: UnInhibit failed")));
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    // The hold is forgotten with its service: no stale cookie is tried again, not even on a
    // service that is back.
    QFile::remove(m_dir->filePath(QStringLiteral("log")));
    startFake();
    QCOMPARE(LM_overrideDisplayTimer(0), 0);
    QVERIFY(done());
    QVERIFY(log().isEmpty());
}

void TstLightManager::sessionBusAddress_data()
{
    // In an address, %silent% stands for a socket that accepts and never answers, %stalled% for
    // one that answers the login and nothing after it, %live% for a bus without a screen saver;
    // a null address leaves DBUS_SESSION_BUS_ADDRESS unset.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handle");   // LM_app_connect gives a handle: there is a bus to try
    QTest::addColumn<bool>("connects"); // and the connection is made

    QTest::newRow("address unset") << QString() << false << false;
    QTest::newRow("socket that does not exist")
        << QStringLiteral("unix:path=/nonexistent/telvessa-test-bus") << false << false;
    QTest::newRow("malformed address") << QStringLiteral("not a bus address") << false << false;
    QTest::newRow("autolaunch") << QStringLiteral("autolaunch:") << false << false;
    QTest::newRow("a bus that accepts and never answers")
        << QStringLiteral("%silent%") << true << false;
    QTest::newRow("a bus that answers the login, then nothing")
        << QStringLiteral("%stalled%") << true << false;
    QTest::newRow("missing socket first, then a live bus")
        << QStringLiteral("unix:path=/nonexistent/telvessa-test-bus;%live%") << true << true;
    QTest::newRow("live bus by its escaped path")
        << QStringLiteral("%live-escaped%") << true << true;
}

// The light manager in a child with the given session bus address, and with a live bus where
// libdbus would guess one, so that a light manager that guesses connects and the row fails.
// A child that hangs in a connect, or at its exit, does not finish within the wait.
void TstLightManager::sessionBusAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, handle);
    QFETCH(bool, connects);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY")); // libdbus autolaunches through X11
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path());
    QProcess guessable;
    guessable.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    guessable.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--print-address=1"),
         QStringLiteral("--address=unix:path=") + m_dir->filePath(QStringLiteral("bus"))});
    QVERIFY2(guessable.waitForReadyRead(10000), "dbus-daemon did not start");
    const auto stopGuessable = qScopeGuard([&guessable] {
        guessable.kill();
        guessable.waitForFinished(10000);
    });
    SilentBus silent(m_dir->filePath(QStringLiteral("silent")));
    QVERIFY(silent.isListening());
    SilentBus stalled(m_dir->filePath(QStringLiteral("stalled")), SilentBus::Stall::AfterLogin);
    QVERIFY(stalled.isListening());
    address.replace(QStringLiteral("%silent%"), silent.address());
    address.replace(QStringLiteral("%stalled%"), stalled.address());
    address.replace(QStringLiteral("%live%"),
                    QStringLiteral("unix:path=") + m_dir->filePath(QStringLiteral("bus")));
    address.replace(QStringLiteral("%live-escaped%"),
                    QStringLiteral("unix:path=") +
                        m_dir->filePath(QStringLiteral("bus"))
                            .replace(QLatin1Char('/'), QStringLiteral("%2f")));
    if (!address.isNull())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(NoBusChild)});
    // Waits with the event loop running, so that the silent bus accepts.
    QVERIFY2(QTest::qWaitFor([&child] { return child.state() == QProcess::NotRunning; }, 30000),
             "the light manager hung");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    if (address.contains(silent.address()))
        QVERIFY(silent.acceptedCount() > 0);
    if (address.contains(stalled.address()))
        QVERIFY(stalled.loggedInCount() > 0);

    const QStringList results =
        QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    QCOMPARE(results.size(), 5);
    QCOMPARE(results.at(0).toInt() >= 0, handle);   // LM_app_connect
    QCOMPARE(results.at(1).toInt() == 0, handle);   // LM_overrideDisplayTimer(7200): asked
    QCOMPARE(results.at(2).toInt() == 0, handle);   // LM_overrideDisplayTimer(0): asked
    QCOMPARE(results.at(3).toInt() == 0, connects); // the same once all is done
    QCOMPARE(results.at(4).toInt() == 0, handle);   // LM_app_disconnect
}

// The child of sessionBusAddress(): the light manager with whatever bus its environment names.
static int runNoBusChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int handle = LM_app_connect();
    const int hold = LM_overrideDisplayTimer(7200);
    const int release = LM_overrideDisplayTimer(0);
    LM_waitForRequests(Wait);
    const int later = LM_overrideDisplayTimer(0);
    const int disconnect = LM_app_disconnect(handle);
    std::printf("%d %d %d %d %d", handle, hold, release, later, disconnect);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], NoBusChild) == 0)
        return runNoBusChild(argc, argv);
    QCoreApplication app(argc, argv);
    TstLightManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lightmanager.moc"
