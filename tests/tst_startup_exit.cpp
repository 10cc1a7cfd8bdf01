// SPDX-License-Identifier: GPL-2.0-or-later
// The status of a run whose file choice is left with Exit: the process entry runs in-process
// on the offscreen platform, in the handset mode, and the right soft key (F2) is pressed on
// the file dialog as soon as it shows.
#include "app/ZFileOpenDialog.h"
#include "app/korvani.h"
#include "base/RunState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool dialogLeft = false;

// Presses Exit on the file dialog once it is shown; looks again until it is.
void pressExitWhenShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<ZFileOpenDialog *>(widget);
        if (dialog && dialog->isVisible()) {
            QTest::keyClick(dialog, Qt::Key_F2);
            dialogLeft = true;
            return;
        }
    }
    QTimer::singleShot(20, pressExitWhenShown);
}

void startPressing()
{
    QTimer::singleShot(0, pressExitWhenShown);
}
Q_COREAPP_STARTUP_FUNCTION(startPressing)

} // namespace

class TestStartupExit : public QObject
{
    Q_OBJECT

private slots:
    void exitInTheBrowserEndsWithZero();
};

void TestStartupExit::exitInTheBrowserEndsWithZero()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("media")));
    QFile settings(root.filePath(QStringLiteral("Telvessa.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = false\n");
    settings.close();
    QFile media(root.filePath(QStringLiteral("media/clip.avi")));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.close();

    // The program folder comes from argv[0]; the player is never started.
    QByteArray program = QFile::encodeName(root.filePath(QStringLiteral("bin/korvani")));
    QByteArray option("-d");
    QByteArray folder = QFile::encodeName(root.filePath(QStringLiteral("media")));
    char *argv[] = {program.data(), option.data(), folder.data(), nullptr};
    // As the program's own: the exit handlers may read it after the test.
    static RunState run;
    const int status = korvani_main(run, 3, argv);
    QVERIFY(dialogLeft);
    QCOMPARE(status, 0);
    QCOMPARE(run.pid, 0);
}

QTEST_APPLESS_MAIN(TestStartupExit)

#include "tst_startup_exit.moc"
