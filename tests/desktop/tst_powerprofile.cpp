// SPDX-License-Identifier: GPL-2.0-or-later
#include "PrivateSystemBus.h"
#include "SilentBus.h"
#include "desktop/PowerProfileHold.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Runs a system-like bus of its own (a dbus-daemon with a small configuration) and the fake
// power-profiles daemon of tests/support, started afresh for each row.

namespace {

const QString NotAvailable =
    QStringLiteral("CPU boost: no power profile service, not available here");
// Well above the bounds of a connect and a call.
constexpr int Wait = 15000;

} // namespace

class TstPowerProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unavailable_data();
    void unavailable();
    void holdAndRelease_data();
    void holdAndRelease();
    void releasedWithTheObject();
    void jammedBusNotAskedAgain();

private:
    void startDaemon(const QString &kind, const QStringList &options = {});
    QStringList log(const QString &kind) const;

    QTemporaryDir m_dir;
    PrivateSystemBus m_bus;
    std::vector<std::unique_ptr<QProcess>> m_daemons;
    std::unique_ptr<QTemporaryDir> m_logs;
};

void TstPowerProfile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_bus.start(m_dir.path(), 10000), "dbus-daemon did not start");
    QVERIFY(m_bus.address().startsWith(QStringLiteral("unix:")));
}

void TstPowerProfile::init()
{
    m_logs = std::make_unique<QTemporaryDir>();
    QVERIFY(m_logs->isValid());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
}

void TstPowerProfile::cleanup()
{
    for (auto &daemon : m_daemons) {
        daemon->kill();
        daemon->waitForFinished(10000);
    }
    m_daemons.clear();
}

void TstPowerProfile::startDaemon(const QString &kind, const QStringList &options)
{
    auto daemon = std::make_unique<QProcess>();
    QCOMPARE(m_bus.startService(*daemon, QStringLiteral(FAKE_POWERPROFILES),
                                QStringList{m_logs->filePath(kind), kind} + options, 10000),
             QByteArray("ready\n"));
    m_daemons.push_back(std::move(daemon));
}

QStringList TstPowerProfile::log(const QString &kind) const
{
    QFile file(m_logs->filePath(kind));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstPowerProfile::unavailable_data()
{
    // %silent% stands for a socket that accepts and never answers; a null address keeps the
    // test's own bus.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("daemonOptions"); // null: no daemon
    QTest::addColumn<QRegularExpression>("debugLine");

    const QRegularExpression notAvailable(
        QStringLiteral("^") + QRegularExpression::escape(NotAvailable) + QStringLiteral("$"));
    QTest::newRow("no daemon on the bus") << QString() << QString() << notAvailable;
    QTest::newRow("no bus at the address")
        << QStringLiteral("unix:path=/nonexistent/telvessa-system-bus") << QString()
        << notAvailable;
    QTest::newRow("a bus that accepts and never answers")
        << QStringLiteral("%silent%") << QString() << notAvailable;
    QTest::newRow("daemon that never answers")
        << QString() << QStringLiteral("--no-reply")
        << QRegularExpression(QStringLiteral("^CPU boost: HoldProfile failed: "));
}

void TstPowerProfile::unavailable()
{
    QFETCH(QString, address);
    QFETCH(QString, daemonOptions);
    QFETCH(QRegularExpression, debugLine);

    if (!daemonOptions.isNull())
        startDaemon(QStringLiteral("current"), {daemonOptions});
    SilentBus silent(m_dir.filePath(QStringLiteral("silent")));
    QVERIFY(silent.isListening());
    if (!address.isNull())
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                address.replace(QStringLiteral("%silent%"), silent.address()).toUtf8());

    PowerProfileHold hold;
    QTest::ignoreMessage(QtDebugMsg, debugLine);
    hold.hold(QStringLiteral("performance"), QStringLiteral("Playing a video"));
    // The caller never waits for the bus: the request is still under way when hold() is back.
    QVERIFY(!hold.isIdle());
    QVERIFY(hold.finish(Wait));
    QVERIFY(!hold.isHeld());
    hold.release(); // nothing held
    QVERIFY(hold.finish(Wait));
    if (!daemonOptions.isNull()) // the daemon was asked once, under the current name only
        QCOMPARE(log(QStringLiteral("current")),
                 QStringList{
                     QStringLiteral("HoldProfile performance Playing a video telvessa -> none")});
}

void TstPowerProfile::holdAndRelease_data()
{
    QTest::addColumn<QStringList>("daemons");
    QTest::addColumn<QString>("used");

    QTest::newRow("current name") << QStringList{QStringLiteral("current")} << "current";
    QTest::newRow("older name only") << QStringList{QStringLiteral("older")} << "older";
    QTest::newRow("both names: the current one")
        << QStringList{QStringLiteral("current"), QStringLiteral("older")} << "current";
}

void TstPowerProfile::holdAndRelease()
{
    QFETCH(QStringList, daemons);
    QFETCH(QString, used);

    for (const QString &kind : daemons)
        startDaemon(kind);
    PowerProfileHold hold;
    hold.hold(QStringLiteral("performance"), QStringLiteral("Playing a video"));
    QVERIFY(hold.finish(Wait));
    QVERIFY(hold.isHeld());
    QCOMPARE(log(used),
             QStringList{QStringLiteral("HoldProfile performance Playing a video telvessa -> 1")});

    // A second hold replaces the first.
    hold.hold(QStringLiteral("performance"), QStringLiteral("Playing the next video"));
    QVERIFY(hold.finish(Wait));
    QVERIFY(hold.isHeld());
    QCOMPARE(log(used),
             QStringList(
                 {QStringLiteral("HoldProfile performance Playing a video telvessa -> 1"),
                  QStringLiteral("ReleaseProfile 1"),
                  QStringLiteral("HoldProfile performance Playing the next video telvessa -> 2")}));
    hold.release();
    QVERIFY(hold.finish(Wait));
    QVERIFY(!hold.isHeld());
    hold.release(); // nothing left to release: no call
    QVERIFY(hold.finish(Wait));
    // Released by the call, not dropped because the holder went: "Dropped" would follow.
    QCOMPARE(log(used).mid(3), QStringList{QStringLiteral("ReleaseProfile 2")});
    for (const QString &kind : daemons) {
        if (kind != used)
            QVERIFY(log(kind).isEmpty());
    }
}

void TstPowerProfile::releasedWithTheObject()
{
    startDaemon(QStringLiteral("current"));
    {
        PowerProfileHold hold;
        hold.hold(QStringLiteral("performance"), QStringLiteral("Playing a video"));
        // A release asked for at once, before the hold is granted, still follows it.
    }
    // The release runs after the object is gone.
    QTRY_COMPARE_WITH_TIMEOUT(
        log(QStringLiteral("current")),
        QStringList({QStringLiteral("HoldProfile performance Playing a video telvessa -> 1"),
                     QStringLiteral("ReleaseProfile 1")}),
        Wait);
}

// A bus that took the connection and gave no answer is not waited for a second time, by this
// object or another.
void TstPowerProfile::jammedBusNotAskedAgain()
{
    SilentBus jammed(m_dir.filePath(QStringLiteral("jammed")), SilentBus::Stall::AfterLogin);
    QVERIFY(jammed.isListening());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", jammed.address().toUtf8());
    for (int i = 0; i < 2; ++i) {
        PowerProfileHold hold;
        QTest::ignoreMessage(QtDebugMsg, qPrintable(NotAvailable));
        hold.hold(QStringLiteral("performance"), QStringLiteral("Playing a video"));
        QVERIFY(hold.finish(Wait));
        QVERIFY(!hold.isHeld());
    }
    QCOMPARE(jammed.acceptedCount(), 1);
    QCOMPARE(jammed.loggedInCount(), 1);
}

QTEST_GUILESS_MAIN(TstPowerProfile)

#include "tst_powerprofile.moc"
