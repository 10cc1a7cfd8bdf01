// SPDX-License-Identifier: GPL-2.0-or-later
// The modal dialog base: results, nesting, and done() outside a modal run.

#include "CloseButton.h"
#include "SelectionSupport.h"
#include "app/MyBaseDlg.h"
#include "core/DesktopMode.h"
#include "desktop/DesktopHost.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Opens the protected slots to the test and records every done() that runs.
class Dialog final : public MyBaseDlg
{
public:
    using MyBaseDlg::accept;
    using MyBaseDlg::reject;
    using MyBaseDlg::setResult;

    // Records before calling the base, so the code is listed whatever the base then does to the
    // running loop. accept() and reject() arrive here too, through the virtual call.
    void done(int r) override
    {
        doneCalls.append(r);
        MyBaseDlg::done(r);
    }

    QList<int> doneCalls;
};

ZApplication *app()
{
    return ZApplication::instance();
}

// Runs a nested loop in which first() runs; the loop is then ended by the test itself.
// Returns false when something else ended it before.
bool loopSurvives(const std::function<void()> &first)
{
    bool endedByTest = false;
    QTimer::singleShot(0, app(), [&] {
        first();
        // Queued from inside the handler: it runs only if the loop is still going.
        QTimer::singleShot(0, app(), [&] {
            endedByTest = true;
            app()->exit_loop();
        });
    });
    app()->enter_loop();
    return endedByTest;
}

} // namespace

class TstBaseDlg final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void execResult_data();
    void execResult();
    void nestedDialogEndsOnlyItsOwnLoop();
    void doneWithoutExec();
    void doneAfterExecReturnedLeavesOtherLoops();
    void doneQuitsOnlyAsMainWidget_data();
    void doneQuitsOnlyAsMainWidget();
    void closeButtonRejects_data();
    void closeButtonRejects();
};

// Runs after each row. A loop level above zero would mean that a test left a nested loop running,
// which would distort the levels checked by the next one.
void TstBaseDlg::cleanup()
{
    DesktopHost::destroy();
    DesktopMode::set(DesktopMode::Mode::Handset);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(app()->loopLevel(), 0);
}

enum class End { Accept, Reject, Done };

void TstBaseDlg::execResult_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");

    QTest::newRow("accept gives 1") << End::Accept << 0 << 1;
    QTest::newRow("reject gives 0") << End::Reject << 0 << 0;
    QTest::newRow("done(5) gives 5") << End::Done << 5 << 5;
    QTest::newRow("done(-2) gives -2") << End::Done << -2 << -2;
    QTest::newRow("done(1) gives 1") << End::Done << 1 << 1;
}

void TstBaseDlg::execResult()
{
    QFETCH(End, end);
    QFETCH(int, code);
    QFETCH(int, expected);

    Dialog dlg;
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.objectName(), QStringLiteral("ZMainWidget"));
    QVERIFY(dlg.isWindow());
    QCOMPARE(dlg.windowModality(), Qt::ApplicationModal);
    dlg.setResult(42); // exec() starts from 0 whatever came before

    // The starting values differ from the expected ones, so a handler that did not run would fail
    // the checks below.
    bool shownInLoop = false;
    int levelInLoop = -1;
    int resultInLoop = -1;
    QTimer::singleShot(0, &dlg, [&] {
        shownInLoop = dlg.isVisible();
        levelInLoop = app()->loopLevel();
        resultInLoop = dlg.result();
        switch (end) {
        case End::Accept:
            dlg.accept();
            break;
        case End::Reject:
            dlg.reject();
            break;
        case End::Done:
            dlg.done(code);
            break;
        }
    });
    QCOMPARE(dlg.exec(), expected);

    QVERIFY(shownInLoop);
    QCOMPARE(levelInLoop, 1);
    QCOMPARE(resultInLoop, 0);
    QCOMPARE(dlg.result(), expected);
    QVERIFY(!dlg.isVisible());
    // accept() and reject() reach a derived done().
    QCOMPARE(dlg.doneCalls, QList<int>{expected});
}

// Outer runs at loop level 1 and inner at level 2; once inner has ended, the level is back at 1
// with outer still shown. If the state inside is wrong, inner ends with -1, so the test fails on
// innerResult instead of hanging.
void TstBaseDlg::nestedDialogEndsOnlyItsOwnLoop()
{
    Dialog outer;
    int innerResult = -1;
    bool outerShownAfterInner = false;
    int levelAfterInner = -1;
    QTimer::singleShot(0, &outer, [&] {
        Dialog inner;
        QTimer::singleShot(0, &inner, [&] {
            if (app()->loopLevel() == 2 && outer.isVisible() && inner.isVisible())
                inner.accept();
            else
                inner.done(-1);
        });
        innerResult = inner.exec();
        outerShownAfterInner = outer.isVisible();
        levelAfterInner = app()->loopLevel();
        // Queued, so that outer ends from its own loop after this handler has returned and inner
        // is destroyed.
        QTimer::singleShot(0, &outer, [&] { outer.done(7); });
    });

    QCOMPARE(outer.exec(), 7);
    QCOMPARE(innerResult, 1);
    QVERIFY(outerShownAfterInner);
    QCOMPARE(levelAfterInner, 1);
}

// The dialog is shown without exec(), so the running loop is not its own: done() must hide the
// dialog and store 4, but leave that loop alone.
void TstBaseDlg::doneWithoutExec()
{
    Dialog dlg;
    dlg.show();
    QVERIFY(loopSurvives([&] { dlg.done(4); }));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), 4);
}

// After exec() has returned, the dialog must no longer regard a loop as its own; a second done()
// would otherwise end whichever loop is running then.
void TstBaseDlg::doneAfterExecReturnedLeavesOtherLoops()
{
    Dialog dlg;
    QTimer::singleShot(0, &dlg, [&] { dlg.accept(); });
    QCOMPARE(dlg.exec(), 1);

    QVERIFY(loopSurvives([&] { dlg.done(3); }));
    QCOMPARE(dlg.result(), 3);
}

void TstBaseDlg::doneQuitsOnlyAsMainWidget_data()
{
    QTest::addColumn<bool>("isMainWidget");
    QTest::addColumn<int>("status");

    // The exit status is 0 even though done(2) is called: quitting does not pass the dialog's code
    // on. Status 5 in the other row comes from the queued exit(), which runs when the application
    // has gone on.
    QTest::newRow("main widget quits the application") << true << 0;
    QTest::newRow("another main widget keeps it running") << false << 5;
}

void TstBaseDlg::doneQuitsOnlyAsMainWidget()
{
    QFETCH(bool, isMainWidget);
    QFETCH(int, status);

    Dialog dlg;
    Dialog other;
    app()->setMainWidget(isMainWidget ? &dlg : &other);
    QTimer::singleShot(0, &dlg, [&] {
        dlg.done(2);
        // Runs only when done() has left the application running.
        QTimer::singleShot(0, &dlg, [] { QCoreApplication::exit(5); });
    });

    const int exitStatus = ZApplication::exec();
    // Reset before the checks, which may return early, and before the two dialogs go out of scope
    // while the application still points at one.
    app()->setMainWidget(nullptr);
    QCOMPARE(exitStatus, status);
    QCOMPARE(dlg.result(), 2);
    QVERIFY(!dlg.isVisible());
}

void TstBaseDlg::closeButtonRejects_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("nested");

    QTest::newRow("handset window") << false << false;
    QTest::newRow("handset, inner dialog, then the outer one") << false << true;
    QTest::newRow("desktop page") << true << false;
    QTest::newRow("desktop, inner dialog, then the outer one") << true << true;
}

// A close must act as reject(): result 0 and exactly one done() call, on the innermost dialog
// alone.
void TstBaseDlg::closeButtonRejects()
{
    QFETCH(bool, desktop);
    QFETCH(bool, nested);
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);

    Dialog outer;
    // On the desktop a dialog is a page of the host, hence not a window.
    QCOMPARE(outer.isWindow(), !desktop);
    bool pressed = false;
    int innerResult = -1;
    QList<int> innerDone;
    bool outerRunsOn = false;
    QTimer::singleShot(0, &outer, [&] {
        if (!nested) {
            pressed = pressCloseButton(&outer);
            return;
        }
        Dialog inner;
        inner.setResult(9);
        QTimer::singleShot(0, &inner, [&] { pressed = pressCloseButton(&inner); });
        innerResult = inner.exec();
        innerDone = inner.doneCalls;
        // The inner close ended only the inner run: the outer dialog is still up and running.
        outerRunsOn = outer.isVisible() && app()->loopLevel() == 1 && outer.doneCalls.isEmpty();
        // The outer close is queued until inner is gone. pressed is combined with the first press,
        // so it stays true when both succeeded.
        QTimer::singleShot(0, &outer, [&] { pressed = pressed && pressCloseButton(&outer); });
    });
    // The 9 shows that the 0 returned comes from this run and not from an earlier result.
    outer.setResult(9);

    QCOMPARE(outer.exec(), 0);
    QVERIFY(pressed);
    QCOMPARE(outer.doneCalls, QList<int>{0});
    QVERIFY(!outer.isVisible());
    if (nested) {
        QCOMPARE(innerResult, 0);
        QCOMPARE(innerDone, QList<int>{0});
        QVERIFY(outerRunsOn);
    }
}

SELECTION_TEST_MAIN(TstBaseDlg)
#include "tst_basedlg.moc"
