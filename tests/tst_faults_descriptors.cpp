// SPDX-License-Identifier: GPL-2.0-or-later
// The installed program under a low limit of open descriptors, in the handset mode (offscreen)
// and in the desktop mode on a private X server: every run ends on its own or on SIGTERM,
// however few descriptors it has; it plays, or it ends with status 1 and says why.
#include "KorvaniRun.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

// True when the screen shows light pixels across its middle, where a message stands on the
// black playback page that fills it (the screen is black elsewhere). The picture is of the
// whole screen: a picture of the window itself can wait long for a window that goes meanwhile.
bool showsMessage(const QString &display, const QString &shot)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral(IMPORT_BINARY),
                 {QStringLiteral("-window"), QStringLiteral("root"), shot});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return false;
    const QImage image(shot);
    int light = 0;
    for (int y = image.height() / 2 - 8; y < image.height() / 2 + 8; ++y)
        for (int x = 0; x < image.width(); ++x)
            light += y >= 0 && qGray(image.pixel(x, y)) > 128 ? 1 : 0;
    return light > 20;
}

// What a run under a limit came to.
enum class Outcome {
    TooFew,     // refused at start-up
    CannotPlay, // the player could not be started: "Cannot play NAME", status 1
    Plays,      // the player started; SIGTERM ended the run with 0
};

} // namespace

class TestFaultsDescriptors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lowDescriptorLimit_data();
    void lowDescriptorLimit();

private:
    XServer m_x;
    QTemporaryDir m_dir;
};

void TestFaultsDescriptors::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
}

void TestFaultsDescriptors::lowDescriptorLimit_data()
{
    QTest::addColumn<bool>("desktop");
    // The handset has no place for a message: a player that cannot start ends the run at once.
    QTest::newRow("handset mode, offscreen") << false;
    QTest::newRow("desktop mode, X server: the window says Cannot play") << true;
}

// The limit is raised one by one from where nothing can run to where the file plays, and a
// little beyond: where exactly each outcome begins depends on what the test inherits.
void TestFaultsDescriptors::lowDescriptorLimit()
{
    QFETCH(bool, desktop);
#ifdef TELVESSA_SANITIZED
    // The undefined-behaviour checker tests each object it has not seen before by writing it
    // into a pipe of its own; with no descriptor left it takes the object for a bad one and
    // ends the program. The desktop row runs out of descriptors after the window is up.
    if (desktop)
        QSKIP("the sanitizer's own checks need descriptors that this row takes away");
#endif

    const QString shot = m_dir.filePath(QStringLiteral("shot.png"));
    QList<Outcome> outcomes;
    int playing = 0;
    for (int limit = 6; playing < 3; ++limit) {
        QVERIFY2(limit <= 64, "no run played under a limit of 64 descriptors");
        KorvaniRun run;
        if (desktop) {
            run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
            run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
        } else {
            run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
        }
        run.setEnv(QStringLiteral("HOME"), run.root());
        run.setDescriptorLimit(limit);
        const QString row = QStringLiteral("limit %1").arg(limit);
        run.start({run.makeFile(QStringLiteral("clip.avi"))});

        // The recording player's log may be beyond its reach: it then writes to the
        // program's standard error.
        const auto started = [&run] {
            return run.logLines().contains(QStringLiteral("READY")) ||
                   run.standardError().contains("\nREADY\n");
        };
        const XDoTool xdo(m_x.display());
        bool message = false;
        for (QDeadlineTimer deadline(30000); !started() && !run.waitForFinished(0);) {
            QVERIFY2(!deadline.hasExpired(), qPrintable(row));
            const bool shown = desktop && !xdo.visibleWindows(run.processId()).isEmpty();
            message = message || (shown && showsMessage(m_x.display(), shot));
            QThread::msleep(50);
        }
        Outcome outcome = Outcome::Plays;
        if (started()) {
            QVERIFY2(run.stop(SIGTERM), qPrintable(row));
            QCOMPARE(run.exitCode(), 0);
            ++playing;
        } else {
            const QByteArray err = run.standardError();
            outcome =
                err.contains("Too few free descriptors") ? Outcome::TooFew : Outcome::CannotPlay;
            if (outcome == Outcome::CannotPlay) {
                QVERIFY2(err.contains("Cannot create the pipe to the player"), err.constData());
                // "Cannot play clip.avi" on the screen where there is one.
                QVERIFY2(message == desktop, qPrintable(row));
            }
            QCOMPARE(run.exitCode(), 1);
        }
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        outcomes << outcome;
    }
    // From the lowest limit up: refused, then Cannot play (always where a window comes first;
    // on the handset the application object may leave room enough for the player), then
    // playing, each outcome in one stretch.
    QCOMPARE(outcomes.first(), Outcome::TooFew);
    QVERIFY(std::is_sorted(outcomes.begin(), outcomes.end()));
    if (desktop)
        QVERIFY(outcomes.contains(Outcome::CannotPlay));
}

QTEST_GUILESS_MAIN(TestFaultsDescriptors)

#include "tst_faults_descriptors.moc"
