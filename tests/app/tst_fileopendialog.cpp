// SPDX-License-Identifier: GPL-2.0-or-later
// The file open dialog, run through file_select() as start-up runs it.

#include "SelectionSupport.h"
#include "app/FileBrowser.h"
#include "app/FileChoice.h"
#include "app/ZAboutDialog.h"
#include "app/ZFileOpenDialog.h"
#include "app/ZLng.h"
#include "base/RunState.h"
#include "base/Settings.h"
#include "core/DesktopMode.h"
#include "core/ZConfig.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSettingItem.h"
#include "handset/ZSoftKey.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace SelectionSupport;

namespace {

// Drives the file open dialog as a user would, with keys, menu entries and soft keys, and checks
// what it returns, shows and stores. choosing() goes through file_select(); the other tests build
// a ZFileOpenDialog themselves. They share a fixture tree made in initTestCase(), while init()
// renews the run state and settings store and clears the settings file and pictures. Where the
// dialog runs its own event loop, the user's actions are queued on a zero timer before the loop
// starts, and they must end by closing the dialog, or the test would wait in that loop.
const QString Filter = QStringLiteral("*.mp3 *.avi");

// %1 is filled in by QByteArray::replace() on a copy. The key maxCPU stands in two groups on
// purpose: a writer that ignored the group would change "kept", and the tests would see it.
const QByteArray SettingsText = "# Settings of Telvessa.\n"
                                "[Main]\n"
                                "Audio = *.mp3 *.ogg\n"
                                "Video = *.avi\n"
                                "maxCPU = %1\n"
                                "\n"
                                "[Other]\n"
                                "maxCPU = kept\n";

// Gives null when the dialog's content is some other widget, so callers check the result before
// they use it.
FileBrowser *browserOf(ZFileOpenDialog *dlg)
{
    return qobject_cast<FileBrowser *>(dlg->getContentWidget());
}

// The menu belongs to the left soft key; a dialog without soft keys yields null instead of a crash
// here.
ZOptionsMenu *menuOf(ZFileOpenDialog *dlg)
{
    return dlg->softKey() ? dlg->softKey()->optMenu(ZSoftKey::LEFT) : nullptr;
}

// Every line but those of the key maxCPU in group Main.
QList<QByteArray> linesBesideMaxCpu(const QByteArray &text)
{
    // Walks the text once and remembers the group header last seen. In SettingsText the maxCPU
    // line under [Main] is dropped and the one under [Other] stays. Lines are kept untrimmed, so a
    // change of spacing in a line that should be untouched still shows as a difference.
    QList<QByteArray> kept;
    QByteArray group;
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The group changes before the test below, so a key is judged by the header above it.
        if (trimmed.startsWith('['))
            group = trimmed;
        if (!(group == "[Main]" && trimmed.startsWith("maxCPU")))
            kept << line;
    }
    // A text that ends in a newline splits into a last empty part. Dropping the empty tail lets
    // two files differ in their closing newlines and still compare equal.
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return kept;
}

// One user action on the running dialog; returns what went wrong, or "".
QString runStep(ZFileOpenDialog *dlg, const QString &step, QList<bool> &checks)
{
    // Looked up again for each step, so a step never works on pointers kept from an earlier one.
    FileBrowser *fb = browserOf(dlg);
    ZOptionsMenu *menu = menuOf(dlg);
    if (!fb || !menu)
        return QStringLiteral("no list or no menu");
    // A step reads "verb:entry". "return:a.mp3" gives "return" and "a.mp3"; "play:" and "right"
    // give no entry. The second call takes all that follows the first colon, so a colon inside an
    // entry name would survive.
    const QString verb = step.section(QLatin1Char(':'), 0, 0);
    const QString entry = step.section(QLatin1Char(':'), 1);
    // Without an entry the current row stays as the dialog left it, which is how a row can test
    // the dialog's own choice of current entry.
    if (!entry.isEmpty()) {
        const int row = indexOf(*fb, entry);
        if (row < 0)
            return QStringLiteral("no entry ") + entry;
        fb->setCurrentItem(row);
    }
    // "play" and "exit" activate the menu entry by its id without opening the menu; "left" is the
    // step that clicks the key the menu belongs to. The verbs with a question mark change nothing:
    // they note what is visible at that moment, and choosing() later demands that no note is
    // false.
    if (verb == QLatin1String("return"))
        QTest::keyClick(fb, Qt::Key_Return);
    else if (verb == QLatin1String("play"))
        menu->activateItem(ZFileOpenDialog::MenuPlay);
    else if (verb == QLatin1String("exit"))
        menu->activateItem(ZFileOpenDialog::MenuExit);
    else if (verb == QLatin1String("left"))
        dlg->softKey()->click(ZSoftKey::LEFT);
    else if (verb == QLatin1String("right"))
        dlg->softKey()->click(ZSoftKey::RIGHT);
    else if (verb == QLatin1String("open?"))
        checks << dlg->isVisible();
    else if (verb == QLatin1String("menu?"))
        checks << menu->isVisible();
    else
        return QStringLiteral("unknown step ") + step;
    return QString();
}

} // namespace

class TstFileOpenDialog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuAndSoftKeys_data();
    void menuAndSoftKeys();
    void choosing_data();
    void choosing();
    void cpuBoost_data();
    void cpuBoost();
    void cpuBoostInUsersFile();
    void cpuBoostThroughTheRunsStore();
    void iconsAsTheRunReadThem_data();
    void iconsAsTheRunReadThem();
    void aboutReturnsToDialog();
    void firstScreen_data();
    void firstScreen();
    void drawnAlikeAfterClosing();

private:
    // Ends in a slash, because file names are appended to it directly; media() has none, as it is
    // compared with the browser's getFilePath().
    QString progDir() const { return m_root + QStringLiteral("/inst/"); }
    QString media() const { return m_root + QStringLiteral("/media"); }

    QTemporaryDir m_tmp;
    // The canonical path of m_tmp, under which the fixture lies.
    QString m_root;
    // Filled once in initTestCase(). The run state holds a pointer to it, so it is declared before
    // m_run and destroyed after it.
    ZLng m_texts;
    // Fresh for each test: the run's state, with m_texts loaded, and its settings store.
    std::unique_ptr<RunState> m_run;
    std::unique_ptr<Settings::Store> m_settings;
};

void TstFileOpenDialog::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Symbolic links are resolved here, so that a linked temporary directory cannot make the
    // expected paths differ from resolved ones.
    m_root = QFileInfo(m_tmp.path()).canonicalFilePath();
    QVERIFY(makeTree(media(), {QStringLiteral("Music/x.mp3"), QStringLiteral("a.mp3"),
                               QStringLiteral("notes.txt"), QStringLiteral("Müsik/Lied_ä.mp3"),
                               QStringLiteral("100%_s%n.mp3")}));
    QVERIFY(QDir().mkpath(progDir()));
    // Names that are not UTF-8, as old cards hold them: a file and a folder with a file.
    const QByteArray media = QFile::encodeName(this->media());
    // Made with the system calls and raw bytes, since a QString cannot carry a lone byte e9
    // through decoding and encoding as UTF-8. The folder comes first because the loop below
    // creates a file in it.
    QCOMPARE(::mkdir((media + "/d\xe9mo").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("/caf\xe9.mp3"), QByteArray("/d\xe9mo/s.mp3")}) {
        const int fd = ::open((media + name).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    m_texts.LNG_PLAY = QStringLiteral("Play");
    m_texts.LNG_EXIT = QStringLiteral("Exit");
    m_texts.LNG_ABOUT = QStringLiteral("About");
    m_texts.LNG_MAXCPU = QStringLiteral("CPU boost");
    m_texts.LNG_MENU = QStringLiteral("Menu");
    m_texts.LNG_SELECT = QStringLiteral("Auswählen");
    m_texts.LNG_CANCEL = QStringLiteral("Abbrechen");
}

void TstFileOpenDialog::cleanupTestCase()
{
    // Removed by the same raw bytes they were made with. The folder goes last, as rmdir() takes
    // only an empty one.
    const QByteArray media = QFile::encodeName(this->media());
    ::unlink((media + "/caf\xe9.mp3").constData());
    ::unlink((media + "/d\xe9mo/s.mp3").constData());
    ::rmdir((media + "/d\xe9mo").constData());
}

void TstFileOpenDialog::init()
{
    m_run = std::make_unique<RunState>();
    // Borrowed, not owned: a test may set it to null for its own run without touching the texts.
    m_run->lng = &m_texts;
    m_settings = std::make_unique<Settings::Store>(progDir());
    // The result is not checked, because remove() also reports false when no earlier test left a
    // file. removeRecursively() below counts a missing folder as success, so that one can be
    // verified.
    QFile::remove(progDir() + QStringLiteral("Telvessa.ini"));
    QVERIFY(QDir(progDir() + QStringLiteral("img")).removeRecursively());
}

void TstFileOpenDialog::cleanup()
{
    // Runs after each data row, when the test's own dialogs have gone out of scope.
    // topLevelWidgets() lists hidden windows too, so a dialog that was closed but not destroyed
    // fails here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstFileOpenDialog::menuAndSoftKeys_data()
{
    QTest::addColumn<bool>("withTexts");
    QTest::addColumn<bool>("boost");
    QTest::addColumn<QStringList>("pictures"); // picture files present under img/

    // The CPU boost entry has no picture in any row; it shows a check mark instead.
    const QStringList all = {QStringLiteral("play"), QStringLiteral("about"),
                             QStringLiteral("exit")};
    QTest::newRow("language strings, boost on, pictures") << true << true << all;
    QTest::newRow("boost off, no picture files") << true << false << QStringList{};
    // A picture that fails to load leaves no picture, not the one loaded before.
    QTest::newRow("only the about picture") << true << true << QStringList{QStringLiteral("about")};
    QTest::newRow("no language strings loaded: key texts") << false << true << all;
}

void TstFileOpenDialog::menuAndSoftKeys()
{
    QFETCH(bool, withTexts);
    QFETCH(bool, boost);
    QFETCH(QStringList, pictures);

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The folder was removed in init(), so the pictures of an earlier row cannot make this one
    // pass.
    QVERIFY(QDir().mkpath(progDir() + QStringLiteral("img")));
    for (const QString &name : pictures)
        QVERIFY(picture.save(progDir() + QStringLiteral("img/%1.png").arg(name)));
    // Must happen before the dialog is built, which is when its labels are expected to be set.
    if (!withTexts)
        m_run->lng = nullptr;
    m_run->maxCPU = boost;

    ZFileOpenDialog dlg(*m_run, *m_settings, media(), progDir(), Filter);
    ZOptionsMenu *menu = menuOf(&dlg);
    QVERIFY(menu);
    FileBrowser *fb = browserOf(&dlg);
    QVERIFY(fb);
    QCOMPARE(fb->getFilePath(), media());

    // This list and the next are indexed by menu id, so their order has to follow the order of the
    // entries: 0 play, 1 about, 2 CPU boost, 3 exit.
    const QStringList names = {QStringLiteral("play"), QStringLiteral("about"), QStringLiteral(""),
                               QStringLiteral("exit")};
    const QStringList texts = withTexts
                                  ? QStringList{QStringLiteral("Play"), QStringLiteral("About"),
                                                QStringLiteral("CPU boost"), QStringLiteral("Exit")}
                                  : QStringList{QStringLiteral("PLAY"), QStringLiteral("ABOUT"),
                                                QStringLiteral("MAXCPU"), QStringLiteral("EXIT")};
    QCOMPARE(menu->count(), 4);
    for (int id = 0; id < 4; ++id) {
        // Entry texts carry three leading blanks in the menu; the soft key labels checked below do
        // not.
        QCOMPARE(menu->text(id), QStringLiteral("   ") + texts.at(id));
        // Checked for each entry on its own. With the about picture alone, id 1 must have a pixmap
        // and id 0 must not, although play is set up before it.
        QCOMPARE(menu->hasPixmap(id), pictures.contains(names.at(id)));
    }
    QCOMPARE(menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu), boost);
    QCOMPARE(dlg.softKey()->text(ZSoftKey::LEFT), QString::fromLatin1(withTexts ? "Menu" : "MENU"));
    QCOMPARE(dlg.softKey()->text(ZSoftKey::RIGHT), texts.at(3));
    // The open menu's bar speaks the loaded language; without one it keeps the English words.
    QCOMPARE(menu->selectText(), QString::fromUtf8(withTexts ? "Auswählen" : "Select"));
    QCOMPARE(menu->cancelText(), QString::fromLatin1(withTexts ? "Abbrechen" : "Cancel"));
}

void TstFileOpenDialog::choosing_data()
{
    QTest::addColumn<QString>("start");      // under the fixture
    QTest::addColumn<QByteArray>("current"); // the entry to make current on opening, or ""
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("chosen"); // under the fixture; null: file_select gives null

    // Both are null arrays, named for the column they fill: "none" as chosen means file_select()
    // must return null, "first" as current means that no entry is named on opening.
    const QByteArray none;
    const QByteArray first;
    QTest::newRow("Return on a file")
        << "media" << first << QStringList{QStringLiteral("return:a.mp3")}
        << QByteArray("media/a.mp3");
    QTest::newRow("Play on a file") << "media" << first << QStringList{QStringLiteral("play:a.mp3")}
                                    << QByteArray("media/a.mp3");
    QTest::newRow("Play on the file current after listing")
        << "media/Music" << first << QStringList{QStringLiteral("play:")}
        << QByteArray("media/Music/x.mp3");
    // Three parts: the refused Play, a note that the dialog is still visible, and a step that
    // closes it. Without the last step the row would fail, as choosing() wants the dialog closed
    // by the steps.
    QTest::newRow("Play on a folder keeps the dialog open")
        << "media" << first
        << QStringList{QStringLiteral("play:Music"), QStringLiteral("open?"),
                       QStringLiteral("right")}
        << none;
    QTest::newRow("Play on the back entry keeps the dialog open")
        << "media" << first
        << QStringList{QStringLiteral("play:.."), QStringLiteral("open?"), QStringLiteral("exit")}
        << none;
    // The fixture has no folder "gone", so there is no file that Play could take.
    QTest::newRow("Play in an unreadable start folder keeps the dialog open")
        << "gone" << first
        << QStringList{QStringLiteral("play:"), QStringLiteral("open?"), QStringLiteral("right")}
        << none;
    QTest::newRow("right soft key")
        << "media" << first << QStringList{QStringLiteral("right")} << none;
    QTest::newRow("Exit entry of the left soft key's menu")
        << "media" << first
        << QStringList{QStringLiteral("left"), QStringLiteral("menu?"), QStringLiteral("exit")}
        << none;
    // The first step enters the folder, the second picks the file in the new listing.
    QTest::newRow("non-ASCII path comes back in UTF-8")
        << "media" << first
        << QStringList{QStringLiteral("return:Müsik"), QStringLiteral("return:Lied_ä.mp3")}
        << QByteArray("media/Müsik/Lied_ä.mp3");
    QTest::newRow("path with percent signs")
        << "media" << first << QStringList{QStringLiteral("return:100%_s%n.mp3")}
        << QByteArray("media/100%_s%n.mp3");
    // The step names the entry as it is displayed, with U+FFFD where the byte could not be
    // decoded; the expected path holds the byte e9 itself. A result built from the displayed name
    // would differ.
    QTest::newRow("name not UTF-8 comes back byte for byte")
        << "media" << first << QStringList{QStringLiteral("return:caf\uFFFD.mp3")}
        << QByteArray("media/caf\xe9.mp3");
    QTest::newRow("folder not UTF-8 opens, its file comes back byte for byte")
        << "media" << first
        << QStringList{QStringLiteral("return:d\uFFFDmo"), QStringLiteral("play:")}
        << QByteArray("media/d\xe9mo/s.mp3");
    QTest::newRow("entry named on opening is current")
        << "media" << QByteArray("a.mp3") << QStringList{QStringLiteral("play:")}
        << QByteArray("media/a.mp3");
    QTest::newRow("entry named on opening, not UTF-8")
        << "media" << QByteArray("caf\xe9.mp3") << QStringList{QStringLiteral("play:")}
        << QByteArray("media/caf\xe9.mp3");
    // Play on a.mp3 or another matching file would close the dialog. That it stays open shows the
    // current entry is not a file to play.
    QTest::newRow("entry named on opening that is not there: usual first entry")
        << "media" << QByteArray("gone.mp3")
        << QStringList{QStringLiteral("play:"), QStringLiteral("open?"), QStringLiteral("right")}
        << none;
}

void TstFileOpenDialog::choosing()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, current);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, chosen);

    QString failure;
    QList<bool> checks;
    bool endedBySteps = false;
    // Queued before file_select() is called, because that call blocks; the timer fires inside the
    // dialog's loop. The locals captured by reference outlive it, as choosing() returns after the
    // loop has ended.
    QTimer::singleShot(0, qApp, [&] {
        ZFileOpenDialog *dlg = shownWindow<ZFileOpenDialog>();
        // There is no dialog to reject here, so the application's loop is left directly, letting
        // file_select() return and the failure be reported.
        if (!dlg) {
            failure = QStringLiteral("dialog not shown");
            ZApplication::instance()->exit_loop();
            return;
        }
        // runStep() overwrites the failure each time, so the loop must stop at the first one or a
        // later good step would erase it.
        for (const QString &step : std::as_const(steps)) {
            failure = runStep(dlg, step, checks);
            if (!failure.isEmpty())
                break;
        }
        // Read before the fallback below. A row whose steps leave the dialog open is then closed
        // by force and fails, instead of hanging the whole run.
        endedBySteps = !dlg->isVisible();
        if (!endedBySteps)
            QMetaObject::invokeMethod(dlg, "reject");
    });

    // Has to exist before file_select() runs, to collect the lines that call prints.
    MessageCapture messages;
    QByteArray dir = (m_root + QLatin1Char('/') + start).toLatin1();
    char *result = file_select(*m_run, *m_settings, dir.data(), progDir(), Filter,
                               current.isEmpty() ? nullptr : current.data());
    // The result is memory for the caller to release with free(), so its bytes are copied first.
    // After that the pointer is compared with null but no longer followed.
    const QByteArray got = result ? QByteArray(result) : QByteArray();
    std::free(result);

    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(endedBySteps);
    QVERIFY(!checks.contains(false));
    QVERIFY(messages.lines().contains(QStringLiteral("ZFileOpenDialog")));
    // Tests for null, not empty, matching the unset array that the rows use for "nothing chosen".
    if (chosen.isNull()) {
        QVERIFY(!result);
        return;
    }
    // The root is encoded and the rest appended as bytes; passing the whole path through a QString
    // would lose the byte e9.
    const QByteArray path = QFile::encodeName(m_root) + '/' + chosen;
    QVERIFY(result);
    // Up to the terminating zero, every byte of the name.
    QCOMPARE(got, path);
    // The printed line is the decoded path, taken literally: "100%_s%n.mp3" must appear with its
    // percent signs, as it would not if the path were used as a format.
    QVERIFY(messages.lines().contains(QFile::decodeName(path)));
}

void TstFileOpenDialog::cpuBoost_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file yet
    QTest::addColumn<bool>("boost");

    // replace() works in place, hence the copy of the constant text.
    QTest::newRow("on at start") << QByteArray(SettingsText).replace("%1", "true") << true;
    QTest::newRow("off at start") << QByteArray(SettingsText).replace("%1", "false") << false;
    QTest::newRow("no settings file yet") << QByteArray() << true;
}

void TstFileOpenDialog::cpuBoost()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, boost);

    const QString ini = progDir() + QStringLiteral("Telvessa.ini");
    // The row without settings relies on init() having removed the file, so that the toggle has to
    // create it.
    if (!settings.isEmpty())
        QVERIFY(writeFile(ini, settings));
    m_run->maxCPU = boost;

    ZFileOpenDialog dlg(*m_run, *m_settings, media(), progDir(), Filter);
    ZOptionsMenu *menu = menuOf(&dlg);
    QVERIFY(menu);
    QCOMPARE(menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu), boost);

    // Toggles twice and ends where it began: from true, false is expected first and then true. One
    // toggle alone would not show that the option can be switched back.
    for (const bool expected : {!boost, boost}) {
        menu->activateItem(ZFileOpenDialog::MenuMaxCpu);
        QCOMPARE(m_run->maxCPU, expected);
        QCOMPARE(menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu), expected);
        QVERIFY(QFile::exists(ini));
        // The stored value, with a default that would hide a missing write.
        QCOMPARE(ZConfig(ini, false)
                     .readBoolEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), !expected),
                 expected);
        // Whatever the toggle does to its own line, comments, other keys and their order must come
        // through unchanged.
        if (!settings.isEmpty())
            QCOMPARE(linesBesideMaxCpu(readFile(ini)), linesBesideMaxCpu(settings));
        // Guards the key of the same name in the other group; with no file at the start, that
        // group must not appear with a value.
        QCOMPARE(ZConfig(ini, false).readEntry(QStringLiteral("Other"), QStringLiteral("maxCPU")),
                 settings.isEmpty() ? QString() : QStringLiteral("kept"));
    }
}

void TstFileOpenDialog::iconsAsTheRunReadThem_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("icon"); // of a.ogg
    // The file says .ogg is audio; the run's patterns, video.
    QTest::newRow("patterns given: the file is not read") << true << "fm_vid_small.g";
    // With a null pointer the dialog falls back on the settings file written by the test, whose
    // Audio line lists *.ogg.
    QTest::newRow("none given: the file says") << false << "fm_audio_small.g";
}

// A run passes the patterns it has read: the browser never opens the settings again.
void TstFileOpenDialog::iconsAsTheRunReadThem()
{
    QFETCH(bool, given);
    QFETCH(QString, icon);

    QVERIFY(writeFile(progDir() + QStringLiteral("Telvessa.ini"),
                      QByteArray(SettingsText).replace("%1", "false")));
    // Audio patterns first, then video. *.ogg is moved to the video side, against the file, so the
    // icon tells which source was used.
    const FileIcons run{QStringLiteral("*.mp3"), QStringLiteral("*.avi *.ogg")};
    ZFileOpenDialog dlg(*m_run, *m_settings, QFile::encodeName(media()), progDir(), Filter,
                        QByteArray(), given ? &run : nullptr);
    FileBrowser *fb = browserOf(&dlg);
    QVERIFY(fb);
    // The fixture holds no a.ogg; the icon is asked for by name alone.
    QCOMPARE(fb->getIconName(QStringLiteral("a.ogg")), icon);
}

// In desktop mode the toggle goes to the user's own file; the installed one is never written.
void TstFileOpenDialog::cpuBoostInUsersFile()
{
    const QString ini = progDir() + QStringLiteral("Telvessa.ini");
    const QByteArray installed = QByteArray(SettingsText).replace("%1", "true");
    QVERIFY(writeFile(ini, installed));
    // A scratch configuration folder keeps the test away from the settings of whoever runs it.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString own = config.path() + QStringLiteral("/telvessa/Telvessa.ini");
    m_run->maxCPU = true;

    ZFileOpenDialog dlg(*m_run, *m_settings, media(), progDir(), Filter);
    ZOptionsMenu *menu = menuOf(&dlg);
    QVERIFY(menu);
    // Switched on just around the toggle. No check macro may stand between here and the restoring
    // lines below: a failing one returns at once and would leave desktop mode and the changed
    // environment to later tests.
    DesktopMode::set(DesktopMode::Mode::Desktop);
    menu->activateItem(ZFileOpenDialog::MenuMaxCpu);
    // A new store, so the value does not come from what m_settings holds. It has to read while
    // desktop mode and the scratch folder are still in force, and its default of true cannot pass
    // for the expected false.
    const bool stored = Settings::Store(progDir()).readBool("Main", "maxCPU", true);
    DesktopMode::set(DesktopMode::Mode::Handset);
    qputenv("XDG_CONFIG_HOME", savedConfig);

    QCOMPARE(m_run->maxCPU, false);
    QCOMPARE(stored, false); // what the next start reads
    // Compares the whole installed file, so even a rewrite with the same meaning but other bytes
    // would fail.
    QCOMPARE(readFile(ini), installed);
    QCOMPARE(
        ZConfig(own, false).readBoolEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), true),
        false);
    QVERIFY(readFile(own).startsWith('#')); // the header that says what the file is
}

// The toggle goes through the run's own store: what that store had read gives the new value
// from then on, and the browser shown again in the same run shows the option as toggled.
void TstFileOpenDialog::cpuBoostThroughTheRunsStore()
{
    const QString ini = progDir() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(ini, QByteArray(SettingsText).replace("%1", "true")));
    // Makes the store read the key before the toggle. The default is false, so a true result must
    // come from the file.
    QVERIFY(m_settings->readBool(Settings::MainGroup, Settings::MaxCpuKey, false));
    {
        ZFileOpenDialog dlg(*m_run, *m_settings, media(), progDir(), Filter);
        ZOptionsMenu *menu = menuOf(&dlg);
        QVERIFY(menu);
        menu->activateItem(ZFileOpenDialog::MenuMaxCpu);
    }
    // The default is the opposite of the expected value; a store that lost the key would answer
    // true and fail.
    QCOMPARE(m_settings->readBool(Settings::MainGroup, Settings::MaxCpuKey, true), false);

    // The first dialog is gone by now, so the check mark can come only from what outlived it: the
    // run state, the store and the file.
    ZFileOpenDialog again(*m_run, *m_settings, media(), progDir(), Filter);
    ZOptionsMenu *menu = menuOf(&again);
    QVERIFY(menu);
    QVERIFY(!menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu));
}

void TstFileOpenDialog::aboutReturnsToDialog()
{
    ZFileOpenDialog dlg(*m_run, *m_settings, media(), progDir(), Filter);
    FileBrowser *fb = browserOf(&dlg);
    ZOptionsMenu *menu = menuOf(&dlg);
    QVERIFY(fb);
    QVERIFY(menu);
    fb->setCurrentItem(indexOf(*fb, QStringLiteral("a.mp3")));
    const int current = fb->currentItem();
    // Row 0 is the back entry. Standing elsewhere lets the comparison at the end notice a list
    // that jumped back to its top.
    QVERIFY(current > 0);

    int aboutShowings = 0;
    bool dialogUnderAbout = false;
    bool dialogAfterAbout = false;
    bool aboutGone = false;
    // Three loops are nested here: dlg.exec() runs this callback, which opens the about window,
    // whose loop in turn runs the inner callback.
    QTimer::singleShot(0, &dlg, [&] {
        for (int showing = 0; showing < 2; ++showing) {
            // Queued before the entry is activated, since activateItem() is expected to return
            // only after the about window has closed. The second pass shows that the window can be
            // opened again.
            QTimer::singleShot(0, &dlg, [&] {
                if (ZAboutDialog *about = shownWindow<ZAboutDialog>()) {
                    ++aboutShowings;
                    dialogUnderAbout = dlg.isVisible();
                    about->softKey()->click(ZSoftKey::LEFT);
                }
            });
            menu->activateItem(ZFileOpenDialog::MenuAbout);
        }
        dialogAfterAbout = dlg.isVisible();
        aboutGone = true;
        // Hidden windows are listed as well, so an about window that was closed but kept alive
        // counts as not gone.
        for (QWidget *widget : QApplication::topLevelWidgets())
            aboutGone = aboutGone && !qobject_cast<ZAboutDialog *>(widget);
        // Ends dlg.exec(); without it the test would never reach the checks below.
        dlg.softKey()->click(ZSoftKey::RIGHT);
    });

    // 0 is the result of leaving without a choice, in line with the empty file name checked last.
    QCOMPARE(dlg.exec(), 0);
    QCOMPARE(aboutShowings, 2);
    QVERIFY(dialogUnderAbout);
    QVERIFY(dialogAfterAbout);
    QVERIFY(aboutGone);
    QCOMPARE(fb->getFilePath(), media());
    QCOMPARE(fb->currentItem(), current);
    QVERIFY(dlg.getFileName().isEmpty());
}

void TstFileOpenDialog::firstScreen_data()
{
    QTest::addColumn<QByteArray>("current"); // the entry named on opening, or ""
    QTest::addColumn<int>("row");            // the row that must be on screen and current

    QTest::newRow("long folder: back entry and first entry on the first screen")
        << QByteArray() << 1;
    // The back entry takes row 0 and f-000 row 1, so a file's row is its number plus one: f-150 is
    // in row 151.
    QTest::newRow("entry named on opening far down: on the first screen")
        << QByteArray("f-150.mp3") << 151;
}

void TstFileOpenDialog::firstScreen()
{
    QFETCH(QByteArray, current);
    QFETCH(int, row);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QStringList names;
    // Three digits with leading zeros make the order by name equal the order by number; unpadded,
    // f-10 would come before f-2 and the expected rows would be wrong.
    for (int i = 0; i < 200; ++i)
        names << QStringLiteral("f-%1.mp3").arg(i, 3, 10, QLatin1Char('0'));
    QVERIFY(makeTree(tmp.path(), names));

    ZFileOpenDialog dlg(*m_run, *m_settings, QFile::encodeName(tmp.path()), progDir(), Filter,
                        current);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Lets events still queued when the window appeared be handled before any geometry is read.
    QCoreApplication::processEvents();
    FileBrowser *fb = browserOf(&dlg);
    QVERIFY(fb);
    // 200 files and the back entry.
    QCOMPARE(fb->count(), 201);
    QCOMPARE(fb->currentItem(), row);
    const QRect screen = fb->viewport()->rect();
    // Rules out a viewport squeezed to almost nothing, where the checks on visible rows would say
    // little.
    QVERIFY(screen.height() > 40);
    // visualRect() is in viewport coordinates, and contains() wants the whole row inside, so a row
    // cut off at the edge counts as not on screen.
    const auto onScreen = [&](int r) {
        return screen.contains(fb->visualRect(fb->model()->index(r, 0)));
    };
    QVERIFY(onScreen(row));
    // With a far entry named, the list is scrolled down and the back entry has no place on that
    // screen.
    if (current.isEmpty())
        QVERIFY(onScreen(0));
}

// Closing a dialog gives its fonts and their configuration back; the next dialog must find
// them again and draw its texts just as before, as the desktop form's loop shows it again.
void TstFileOpenDialog::drawnAlikeAfterClosing()
{
    QImage first;
    // Round 0 supplies the reference and rounds 1 and 2 are compared with it. The dialog is
    // destroyed at the end of each pass, so the later ones are drawn after an earlier one has
    // closed.
    for (int round = 0; round < 3; ++round) {
        auto dlg = std::make_unique<ZFileOpenDialog>(
            *m_run, *m_settings, QFile::encodeName(media()), progDir(), Filter, QByteArray());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        FileBrowser *fb = browserOf(dlg.get());
        QVERIFY(fb);
        QVERIFY(indexOf(*fb, QStringLiteral("a.mp3")) >= 0);
        const QImage shot = dlg->grab().toImage();
        // Identical pictures would prove nothing if both lacked text, so the reference is first
        // shown to contain some.
        if (round == 0) {
            // A row's text is there to compare: right of its icon, a row without text would be
            // one colour. Row 2: neither the back entry nor the highlighted row.
            const QRect row = fb->visualRect(fb->model()->index(2, 0));
            QVERIFY(fb->viewport()->rect().contains(row));
            // The strip cut off for the icon is as wide as the row is high; this leaves at least
            // as much again for the text.
            QVERIFY(row.width() > 2 * row.height());
            // Moves only the left edge: a row 20 pixels high loses its first 20 columns, and the
            // rest is grabbed.
            const QImage text = fb->viewport()->grab(row.adjusted(row.height(), 0, 0, 0)).toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < text.height(); ++y) {
                for (int x = 0; x < text.width(); ++x)
                    colours.insert(text.pixel(x, y));
            }
            // A plain background gives one colour. Text with smoothed edges adds several, so more
            // than two are required.
            QVERIFY2(colours.size() > 2, "no text drawn in the row");
            first = shot;
        } else {
            // Compares the images pixel by pixel, so a changed font or a shift of one pixel fails.
            QCOMPARE(shot, first);
        }
    }
}

SELECTION_TEST_MAIN(TstFileOpenDialog)
#include "tst_fileopendialog.moc"
