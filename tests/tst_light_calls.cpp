// SPDX-License-Identifier: GPL-2.0-or-later
// The playback window's calls into the light manager, against a recording light manager of
// the test's own: which calls, with which values, in which order, whatever the light manager
// answers.
#include "HandsetKeys.h"
#include "LightManager.h"
#include "WindowDriver.h"
#include "ZApplication.h"
#include "korvani.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What the recording light manager answers, and what it was asked.
int connectResult = 1;
int overrideResult = 0;
// Calls in the order they arrive, with their arguments. init() empties it, so each row sees only
// its own.
QStringList calls;

} // namespace

// These three functions define what LightManager.h declares, so the window's calls end up here and
// no session bus is needed.
int LM_app_connect()
{
    calls << QStringLiteral("connect");
    return connectResult;
}

int LM_overrideDisplayTimer(int seconds)
{
    calls << QStringLiteral("override %1").arg(seconds);
    return overrideResult;
}

int LM_app_disconnect(int handle)
{
    calls << QStringLiteral("disconnect %1").arg(handle);
    return 0;
}

// Builds real playback windows and compares the recorded calls at three moments: after
// construction, after the light is given up, and after deletion. The answers must be set before
// the window is built, because its constructor already makes the first calls.
class TestLightCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quitKey_data();
    void quitKey();
    void secondLightOffCallsNothing();

private:
    QTemporaryDir m_dir;
    int m_readEnd = -1;
};

void TestLightCalls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    useHandsetStandIns(m_dir.filePath(QStringLiteral("standins")));
}

void TestLightCalls::init()
{
    int pfd[2];
    QVERIFY(::pipe2(pfd, O_CLOEXEC | O_NONBLOCK) == 0);
    m_readEnd = pfd[0];
    // The quit key needs an open channel to end the run. Nothing reads the bytes here; the read
    // end is held only so that the write succeeds.
    mfd = pfd[1];
    pid = 0;
    maxCPU = false;
    connectResult = 1;
    overrideResult = 0;
    calls.clear();
}

void TestLightCalls::cleanup()
{
    if (mfd >= 0)
        ::close(mfd);
    mfd = -1;
    ::close(m_readEnd);
}

void TestLightCalls::quitKey_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<int>("connectAnswer");
    QTest::addColumn<int>("overrideAnswer");
    QTest::addColumn<QStringList>("expected");

    // The handle 4 differs from the default answer 1, so "disconnect 4" proves that the window
    // passes back the handle it was given.
    QTest::newRow("video") << false << 4 << 0
                           << QStringList{
                                  QStringLiteral("connect"), QStringLiteral("override 7200"),
                                  QStringLiteral("override 0"), QStringLiteral("disconnect 4")};
    // The override is asked for and ended without a connection; nothing is disconnected.
    QTest::newRow("video, connect fails")
        << false << -1 << 0
        << QStringList{QStringLiteral("connect"), QStringLiteral("override 7200"),
                       QStringLiteral("override 0")};
    // A refused override changes nothing in the sequence: it is still ended with 0, and handle 2
    // is still disconnected.
    QTest::newRow("video, override refused")
        << false << 2 << -2
        << QStringList{QStringLiteral("connect"), QStringLiteral("override 7200"),
                       QStringLiteral("override 0"), QStringLiteral("disconnect 2")};
    QTest::newRow("audio") << true << 1 << 0 << QStringList();
}

void TestLightCalls::quitKey()
{
    QFETCH(bool, audio);
    QFETCH(int, connectAnswer);
    QFETCH(int, overrideAnswer);
    QFETCH(QStringList, expected);
    connectResult = connectAnswer;
    overrideResult = overrideAnswer;

    auto *window = new MyZDialog(audio);
    // Marked on whatever the light manager answered, off for audio.
    QCOMPARE(window->lightIsOn(), !audio);
    // A video window must have made just the first two calls, connect and override 7200, by now.
    // For audio the length 0 gives an empty list.
    QCOMPARE(calls, expected.mid(0, audio ? 0 : 2));

    QVERIFY(quitsWithin([window] { release(window, HandsetKey::F2); }));
    QCOMPARE(calls, expected);
    QVERIFY(!window->lightIsOn());
    delete window;
    // The light went off with the quit key, so the destructor must add no second release.
    QCOMPARE(calls, expected);
}

void TestLightCalls::secondLightOffCallsNothing()
{
    auto *window = new MyZDialog(false);
    window->lightOff();
    // Uses the default answer from init(), hence handle 1.
    const QStringList once{QStringLiteral("connect"), QStringLiteral("override 7200"),
                           QStringLiteral("override 0"), QStringLiteral("disconnect 1")};
    QCOMPARE(calls, once);
    window->lightOff();
    // Deletion is the third chance to release the light, after the two direct calls, and it must
    // stay silent too.
    delete window;
    QCOMPARE(calls, once);
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TestLightCalls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_light_calls.moc"
