// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of both modes: where they are read from and written to, the start folder of
// the file browser, and when start-up asks Qt for the xcb platform.
#include "DesktopMode.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Creates the missing folders above path, so tests can name files in folders that do not exist
// yet. A failed open and a short write both give false.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// A missing or unreadable file gives the same empty result as an empty one; where the difference
// matters, a test has to ask for the file's existence.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names and checksums of every file under folder.
QStringList treeSums(const QString &folder)
{
    QStringList sums;
    QDir dir(folder);
    // The listing comes sorted by name, so two lists of an unchanged tree compare equal. Hidden
    // entries are included to catch temporary files as well.
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            // The folder's own name goes in before its contents, so even a new empty folder
            // changes the list.
            sums << info.fileName() + QLatin1Char('/') << treeSums(info.filePath());
            continue;
        }
        sums << info.fileName() + QLatin1Char(' ') +
                    QString::fromLatin1(QCryptographicHash::hash(readFile(info.filePath()),
                                                                 QCryptographicHash::Sha256)
                                            .toHex());
    }
    return sums;
}

} // namespace

// Each row starts with an empty install tree, an empty home and desktop mode on, all inside one
// temporary folder. The tests then lay out an install file, a user file or both, choose the mode,
// and look at what Settings reads or at which file it changed. The mode, the install root and the
// environment are global to the process, so they have to be set before the call under test.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startFolder_data();
    void startFolder();
    void userFileWins_data();
    void userFileWins();
    void userFileFolder_data();
    void userFileFolder();
    void desktopWritesLeaveTheInstallTree();
    void handsetWritesTheInstallFile();
    void desktopChoice_data();
    void desktopChoice();
    void xcbOnWayland_data();
    void xcbOnWayland();
    void modeOfTheRun_data();
    void modeOfTheRun();

private:
    // Ends with a slash, unlike home(), because file names are appended to it directly.
    QString installRoot() const { return m_dir->path() + QStringLiteral("/inst/"); }
    QString home() const { return m_dir->path() + QStringLiteral("/home"); }
    // Where the desktop's user file belongs with the XDG_CONFIG_HOME that init() sets. It does not
    // follow a test that changes that variable.
    QString userFile() const
    {
        return m_dir->path() + QStringLiteral("/config/telvessa/Telvessa.ini");
    }

    // Not released in cleanup(): the old folder goes when the next init() assigns a new one, or
    // with the test object. Its modes must therefore have been restored by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(installRoot()));
    QVERIFY(QDir().mkpath(home()));
    // Both variables point into the temporary folder, so that the tests do not touch the settings
    // of whoever runs them. They are set anew for each row, which also undoes what
    // userFileFolder() changes.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
    Settings::setInstallRoot(installRoot());
    // Most tests are about the desktop; those for the handset switch the mode off themselves.
    DesktopMode::setEnabled(true);
}

void TestSettings::cleanup()
{
    // Give the owner back what a read-only test took.
    ::chmod(QFile::encodeName(installRoot()).constData(), 0755);
    ::chmod(QFile::encodeName(installRoot() + QStringLiteral("Telvessa.ini")).constData(), 0644);
    DesktopMode::setEnabled(false);
}

// On the desktop the stored folder comes first if it still exists, then Videos if present, then
// the home folder. The handset opens its card even with a valid folder stored.
void TestSettings::startFolder_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("lastFolder"); // relative to the temporary folder
    QTest::addColumn<bool>("lastExists");
    QTest::addColumn<bool>("videosExist");
    QTest::addColumn<QString>("expected"); // "HOME", "Videos", "last" or a full path

    QTest::newRow("last folder present") << true << "last" << true << true << "last";
    QTest::newRow("last folder removed, Videos present")
        << true << "last" << false << true << "Videos";
    QTest::newRow("last folder removed, no Videos") << true << "last" << false << false << "HOME";
    QTest::newRow("nothing stored, Videos present") << true << "" << false << true << "Videos";
    QTest::newRow("nothing stored, no Videos") << true << "" << false << false << "HOME";
    QTest::newRow("handset: the card, whatever is stored")
        << false << "last" << true << true << "/mmc/mmca1";
}

void TestSettings::startFolder()
{
    QFETCH(bool, desktop);
    QFETCH(QString, lastFolder);
    QFETCH(bool, lastExists);
    QFETCH(bool, videosExist);
    QFETCH(QString, expected);

    const QString last = m_dir->path() + QLatin1Char('/') + lastFolder;
    if (lastExists)
        QVERIFY(QDir().mkpath(last));
    if (videosExist)
        QVERIFY(QDir().mkpath(home() + QStringLiteral("/Videos")));
    // An empty name stands for a user file that was never written, not for one with an empty
    // entry.
    if (!lastFolder.isEmpty())
        QVERIFY(writeFile(userFile(), "[Desktop]\nLastFolder = " + last.toUtf8() + "\n"));
    DesktopMode::setEnabled(desktop);

    // The temporary paths are not known when the table is built, so it uses short names that are
    // resolved here. A name not in the map, such as "/mmc/mmca1", stands for itself.
    const QMap<QString, QString> names{
        {QStringLiteral("HOME"), home()},
        {QStringLiteral("Videos"), home() + QStringLiteral("/Videos")},
        {QStringLiteral("last"), last}};
    QCOMPARE(QFile::decodeName(Settings::startFolder()), names.value(expected, expected));
}

void TestSettings::userFileWins_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<bool>("maxCPU");

    const QByteArray own = "[Main]\nAudio = *.ogg\nmaxCPU = false\n";
    QTest::newRow("desktop: the user's entries win") << own << true << "*.ogg" << false;
    // A key that is present but empty still overrides, so Audio reads as "" and not as *.flac.
    // maxCPU is absent from the user's file and so comes from the install file.
    QTest::newRow("desktop: an empty user value wins")
        << QByteArray("[Main]\nAudio =\n") << true << "" << true;
    QTest::newRow("desktop: no user file") << QByteArray() << true << "*.flac" << true;
    QTest::newRow("handset: the user file is not read") << own << false << "*.flac" << true;
}

void TestSettings::userFileWins()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, desktop);
    QFETCH(QString, audio);
    QFETCH(bool, maxCPU);

    QVERIFY(writeFile(installRoot() + QStringLiteral("Telvessa.ini"),
                      "[Main]\nAudio = *.flac\nmaxCPU = true\n"));
    if (!user.isNull())
        QVERIFY(writeFile(userFile(), user));
    DesktopMode::setEnabled(desktop);
    // The fallback "x" matches no expected value, so it would show if neither file had been read.
    QCOMPARE(Settings::readEntry(Settings::MainGroup, Settings::AudioKey, QStringLiteral("x")),
             audio);
    QCOMPARE(Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, true), maxCPU);
}

// Null and empty are separate cases for both variables: null removes the variable, empty sets it
// to an empty string. Neither an empty nor a relative value may be used as a folder.
void TestSettings::userFileFolder_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome"); // null: unset; TMP: the temporary folder
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("written"); // under the temporary folder; empty: nowhere

    const QByteArray home = "TMP/home";
    const QString underHome = QStringLiteral("home/.config/telvessa/Telvessa.ini");
    QTest::newRow("absolute XDG_CONFIG_HOME")
        << QByteArray("TMP/xdg") << home << "xdg/telvessa/Telvessa.ini";
    QTest::newRow("relative XDG_CONFIG_HOME: ignored") << QByteArray("relcfg") << home << underHome;
    QTest::newRow("empty XDG_CONFIG_HOME: ignored") << QByteArray("") << home << underHome;
    QTest::newRow("no XDG_CONFIG_HOME") << QByteArray() << home << underHome;
    QTest::newRow("no HOME: nothing written") << QByteArray() << QByteArray() << QString();
    QTest::newRow("empty HOME: nothing written") << QByteArray() << QByteArray("") << QString();
    // Both are relative: the first is ignored, and the home folder it falls back to is unusable
    // too, so there is nowhere left to write.
    QTest::newRow("relative HOME: nothing written")
        << QByteArray("relcfg") << QByteArray("home") << QString();
}

// Where the desktop's writes go, by the XDG base-directory rules; relative folders would be
// taken from wherever the program was started.
void TestSettings::userFileFolder()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, written);

    const QByteArray tmp = QFile::encodeName(m_dir->path());
    // The value is taken by copy because replace() changes it in place. An empty value is really
    // set here, which the rows for empty variables depend on.
    const auto set = [&tmp](const char *name, QByteArray value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.replace("TMP", tmp));
    };
    set("XDG_CONFIG_HOME", xdgConfigHome);
    set("HOME", home);
    // The working folder is moved to an empty one, so that a relative path used in error leaves
    // its file where the check below finds it.
    const QString working = m_dir->path() + QStringLiteral("/working");
    QVERIFY(QDir().mkpath(working));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working));

    // A message handler is a plain function pointer, so its lambda cannot capture a local
    // variable; a static one is reachable. It keeps its value from row to row and has to be reset.
    static int notStored = 0;
    notStored = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.startsWith(QLatin1String("No home folder")))
                ++notStored;
        });
    const bool first = Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false);
    const bool second = Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, true);
    // Handler and working folder are restored before the first check, because a failing QCOMPARE
    // returns at once and would leave both changed for the tests that follow.
    qInstallMessageHandler(previous);
    QDir::setCurrent(before);

    QCOMPARE(first, !written.isEmpty());
    QCOMPARE(second, !written.isEmpty());
    QCOMPARE(QDir(working).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    if (written.isEmpty()) {
        QCOMPARE(notStored, 2); // one line for each write
        QCOMPARE(Settings::userFile(), QString());
    } else {
        QCOMPARE(notStored, 0);
        // The second write stored true, so finding it proves that a later write reaches the same
        // file and replaces the value.
        QVERIFY(readFile(m_dir->path() + QLatin1Char('/') + written).contains("maxCPU = true\n"));
    }
}

// A read-only install tree: the boost choice and the last folder go to the user's file, which
// starts with a comment header and keeps a comment of the user's over later writes; what a
// "restart" reads back is what was written; the install tree does not change.
void TestSettings::desktopWritesLeaveTheInstallTree()
{
    const QString shipped = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(shipped, "# shipped\n[Main]\nmaxCPU = true\n[Desktop]\nEnabled = auto\n"));
    // The file's mode is set before the folder's, and both after the file is written. cleanup()
    // gives the permissions back.
    QVERIFY(::chmod(QFile::encodeName(shipped).constData(), 0444) == 0);
    QVERIFY(::chmod(QFile::encodeName(installRoot()).constData(), 0555) == 0);
    // Only names and contents are compared, so the list is unaffected by the changed modes.
    const QStringList before = treeSums(installRoot());

    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));
    const QByteArray created = readFile(userFile());
    QVERIFY2(created.startsWith("# "), created.constData());
    QVERIFY(created.contains("maxCPU = false\n"));

    // Stands for an edit by the user between two runs of the program.
    QByteArray withComment = created + "# mine, keep it\n";
    QVERIFY(writeFile(userFile(), withComment));
    Settings::rememberFolder("/some/where");
    // Further writes of the same key are what could drop the comment or append a second entry, so
    // there are several of them before the file is looked at.
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, true));
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));

    const QByteArray after = readFile(userFile());
    QVERIFY2(after.contains("# mine, keep it\n"), after.constData());
    // One occurrence in the whole file: the entry is replaced in place, not added again.
    QCOMPARE(after.count("maxCPU"), 1);
    QVERIFY(after.contains("LastFolder = /some/where\n"));
    // Both the fallback and the install file say true, so false can only come from the user's
    // file.
    QCOMPARE(Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, true), false);
    QCOMPARE(treeSums(installRoot()), before);
}

// On the handset the install file itself is changed, and no user file appears. The exact
// comparison also shows that rememberFolder() stored nothing there, since a [Desktop] group would
// make the text differ.
void TestSettings::handsetWritesTheInstallFile()
{
    DesktopMode::setEnabled(false);
    const QString shipped = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(shipped, "[Main]\nmaxCPU = true\n"));
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));
    Settings::rememberFolder("/some/where");
    QCOMPARE(readFile(shipped), QByteArray("[Main]\nmaxCPU = false\n"));
    QVERIFY(!QFile::exists(userFile()));
}

// The enum travels as int, so the table needs no metatype for it. A missing file and a missing key
// both mean Auto.
void TestSettings::desktopChoice_data()
{
    QTest::addColumn<QByteArray>("install");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<int>("choice");

    const int autoChoice = int(DesktopMode::Choice::Auto);
    QTest::newRow("no file") << QByteArray() << QByteArray() << autoChoice;
    QTest::newRow("no key") << QByteArray("[Main]\nmaxCPU = true\n") << QByteArray() << autoChoice;
    QTest::newRow("false") << QByteArray("[Desktop]\nEnabled = false\n") << QByteArray()
                           << int(DesktopMode::Choice::Off);
    QTest::newRow("true") << QByteArray("[Desktop]\nEnabled = true\n") << QByteArray()
                          << int(DesktopMode::Choice::On);
    // The mode is known before the user's file is, so that file cannot choose it.
    QTest::newRow("the user's file does not count")
        << QByteArray("[Desktop]\nEnabled = false\n") << QByteArray("[Desktop]\nEnabled = true\n")
        << int(DesktopMode::Choice::Off);
}

void TestSettings::desktopChoice()
{
    QFETCH(QByteArray, install);
    QFETCH(QByteArray, user);
    QFETCH(int, choice);
    // A null content leaves the file out altogether, which is the "no file" row.
    if (!install.isNull())
        QVERIFY(writeFile(installRoot() + QStringLiteral("Telvessa.ini"), install));
    if (!user.isNull())
        QVERIFY(writeFile(userFile(), user));
    QCOMPARE(int(Settings::desktopChoice()), choice);
}

// Either sign of a Wayland session is enough, provided desktop mode is not off and the user has
// not picked a platform by variable or option. Each of the last three rows has a Wayland sign
// present and one reason against xcb.
void TestSettings::xcbOnWayland_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<bool>("platformOption");
    QTest::addColumn<bool>("xcb");

    const int on = int(DesktopMode::Choice::On);
    const int autoChoice = int(DesktopMode::Choice::Auto);
    const int off = int(DesktopMode::Choice::Off);
    QTest::newRow("WAYLAND_DISPLAY")
        << autoChoice << QByteArray("wayland-0") << QByteArray() << QByteArray() << false << true;
    QTest::newRow("XDG_SESSION_TYPE=wayland")
        << on << QByteArray() << QByteArray("wayland") << QByteArray() << false << true;
    QTest::newRow("X11 session") << on << QByteArray() << QByteArray("x11") << QByteArray() << false
                                 << false;
    QTest::newRow("desktop mode off") << off << QByteArray("wayland-0") << QByteArray("wayland")
                                      << QByteArray() << false << false;
    QTest::newRow("QT_QPA_PLATFORM chosen") << autoChoice << QByteArray("wayland-0") << QByteArray()
                                            << QByteArray("wayland") << false << false;
    QTest::newRow("-platform chosen")
        << autoChoice << QByteArray("wayland-0") << QByteArray() << QByteArray() << true << false;
}

void TestSettings::xcbOnWayland()
{
    QFETCH(int, choice);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(bool, platformOption);
    QFETCH(bool, xcb);

    // An empty value removes the variable, so nothing of the session the tests run in can
    // influence a row. Unlike the helper in userFileFolder(), this one draws no line between empty
    // and null.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("WAYLAND_DISPLAY", waylandDisplay);
    set("XDG_SESSION_TYPE", sessionType);
    set("QT_QPA_PLATFORM", qpaPlatform);
    QCOMPARE(Settings::wantsXcb(DesktopMode::Choice(choice), platformOption), xcb);
}

// An explicit choice wins over what the device looks like. Only Auto looks at the card: with one
// it is a handset and desktop mode stays off, without one it is on.
void TestSettings::modeOfTheRun_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("desktop");

    const int on = int(DesktopMode::Choice::On);
    const int autoChoice = int(DesktopMode::Choice::Auto);
    const int off = int(DesktopMode::Choice::Off);
    QTest::newRow("true, on a handset") << on << true << true;
    QTest::newRow("false elsewhere") << off << false << false;
    QTest::newRow("auto, on a handset") << autoChoice << true << false;
    QTest::newRow("auto elsewhere, whatever the platform") << autoChoice << false << true;
}

void TestSettings::modeOfTheRun()
{
    QFETCH(int, choice);
    QFETCH(bool, card);
    QFETCH(bool, desktop);
    // The result is checked through the arguments alone; the mode that init() switched on plays no
    // part in the expected values.
    QCOMPARE(DesktopMode::resolve(DesktopMode::Choice(choice), card), desktop);
}

// Runs without a GUI application, so no display is needed and the platform variables set by
// xcbOnWayland() load no plugin.
QTEST_GUILESS_MAIN(TestSettings)

#include "tst_settings.moc"
