// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of both modes: where they are read from and written to, the start folder of
// the file browser, and when start-up asks Qt for the xcb platform.
#include "base/Settings.h"
#include "core/DesktopMode.h"
#include "core/ZConfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Creates the parent folders first, since a fresh temporary folder holds neither config/telvessa
// nor a .config below the home folder. An existing file is truncated and rewritten in place, not
// swapped for a new one. A failed open or a short write gives false, which the tests check with
// QVERIFY.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// A file that is missing or cannot be opened reads as an empty array, the same as an empty file.
// formChosenOnce() relies on this: contains() is then simply false for a settings file that was
// not created.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names and checksums of every file under folder.
QStringList treeSums(const QString &folder)
{
    // QDir lists entries sorted by name unless told otherwise, so two calls on an unchanged tree
    // give equal lists and QCOMPARE can compare them directly. A folder adds its name with a
    // slash, then its own entries, so an added empty folder shows too. Permissions and times are
    // not part of the result.
    QStringList sums;
    QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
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

QString choiceName(DesktopMode::Choice choice)
{
    // There is no default label, so a compiler can warn when Choice gains a value that is not
    // handled here. Auto leaves the switch and shares the final return, which also gives the
    // function a result on each path.
    switch (choice) {
    case DesktopMode::Choice::On:
        return QStringLiteral("on");
    case DesktopMode::Choice::Off:
        return QStringLiteral("off");
    case DesktopMode::Choice::Auto:
        break;
    }
    return QStringLiteral("auto");
}

// Audio, Video, maxCPU, Enabled, LastFolder and Resume, as text.
QStringList fields(const Settings::Snapshot &values)
{
    // The order is fixed by the expected lists in snapshotOfTheRun_data(), and snapshotOfTheRun()
    // changes the boost by its position, index 2. A field inserted before it would move that
    // index, so a new one belongs at the end, with the lists extended to match.
    return {values.audio,
            values.video,
            values.maxCpu ? QStringLiteral("true") : QStringLiteral("false"),
            choiceName(values.enabled),
            values.lastFolder,
            values.resume ? QStringLiteral("true") : QStringLiteral("false")};
}

// "Group/key" of a table row.
struct Entry
{
    // Splits at the first slash: for "Main/maxCPU" indexOf gives 4, so group is the first four
    // bytes, "Main", and key starts at byte 5, "maxCPU". The name must contain a slash; further
    // ones would stay in the key.
    explicit Entry(const QByteArray &name)
        : group(name.left(name.indexOf('/'))), key(name.mid(name.indexOf('/') + 1))
    {
    }
    QByteArray group;
    QByteArray key;
};

// Another instance's write, as every writer of the file makes it: the key set in what the file
// holds now, the file replaced. It runs under that instance's lock where the test holds one.
bool writeOver(const QString &path, const Entry &entry, const QString &value)
{
    // A new ZConfig for each call starts from the file as the previous call left it, so two calls
    // in a row add up. No lock is taken here: flock is advisory, and a caller that wants the write
    // covered must already hold the lock.
    ZConfig file(path);
    file.writeEntry(QString::fromUtf8(entry.group), QString::fromUtf8(entry.key), value);
    return file.flush();
}

} // namespace

// QTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and, for a table, around each of its rows. The slots ending in _data fill the table of
// the test they are named after. Environment, install root and mode belong to the process, not to
// this object, which is why init() sets them afresh each time.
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
    void snapshotOfTheRun_data();
    void snapshotOfTheRun();
    void writesOfTwoInstances_data();
    void writesOfTwoInstances();
    void lockFollowsTheReplacedFile();
    void manyWritersKeepEveryKey_data();
    void manyWritersKeepEveryKey();
    // Chooses the form for the rest of the process: must stay the last test.
    void formChosenOnce();

private:
    // Ends in a slash, as the tests append "Telvessa.ini" to it directly; home() has none, and
    // what is appended there starts with one.
    QString installRoot() const { return m_dir->path() + QStringLiteral("/inst/"); }
    QString home() const { return m_dir->path() + QStringLiteral("/home"); }
    // Spelled out from the XDG_CONFIG_HOME that init() sets, not asked of Settings::userFile(), so
    // a change in where the program puts its file makes tests fail. It does not hold in
    // userFileFolder(), which changes that variable.
    QString userFile() const
    {
        return m_dir->path() + QStringLiteral("/config/telvessa/Telvessa.ini");
    }

    // The folder outlives cleanup() and is deleted, with its content, when the next init() assigns
    // a new one or when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Gives each test and each row an empty folder tree of its own, so no settings file is left over
// from the row before.
void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(installRoot()));
    QVERIFY(QDir().mkpath(home()));
    // Both variables point into the temporary folder, so the tests neither read nor change the
    // settings of the person running them. They are set again each time because userFileFolder()
    // replaces or removes them.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
    Settings::setInstallRoot(installRoot());
    // Desktop is the mode a test starts in; those that need the handset switch to it themselves.
    DesktopMode::set(DesktopMode::Mode::Desktop);
}

// Runs after a failed test as well, where a QVERIFY has left the function early, so the
// permissions are restored here and not at the end of the read-only test. Without write permission
// on the folder, QTemporaryDir could not delete what is in it. The chmod results are ignored, as
// many tests create no Telvessa.ini.
void TestSettings::cleanup()
{
    // Give the owner back what a read-only test took.
    ::chmod(QFile::encodeName(installRoot()).constData(), 0755);
    ::chmod(QFile::encodeName(installRoot() + QStringLiteral("Telvessa.ini")).constData(), 0644);
    DesktopMode::set(DesktopMode::Mode::Handset);
}

// The rows give the order of preference on the desktop: the remembered folder if it still exists,
// then Videos in the home folder, then the home folder itself. On a handset the result is fixed,
// even with a usable folder in the user's file.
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

    // With nothing stored this is the temporary folder with a slash at its end. It is then not
    // used: those rows neither create it, nor write a user file, nor expect "last".
    const QString last = m_dir->path() + QLatin1Char('/') + lastFolder;
    if (lastExists)
        QVERIFY(QDir().mkpath(last));
    if (videosExist)
        QVERIFY(QDir().mkpath(home() + QStringLiteral("/Videos")));
    if (!lastFolder.isEmpty())
        QVERIFY(writeFile(userFile(), "[Desktop]\nLastFolder = " + last.toUtf8() + "\n"));
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);

    // Rows are built before the temporary folder's name is known to them, so they hold short names
    // that are translated here. A name not in the map stands for itself: "Videos" becomes home() +
    // "/Videos", while "/mmc/mmca1" is compared as it is.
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
    // A key that is present with an empty value counts as set, so Audio is empty and not the
    // installed *.flac. maxCPU does not occur in this user file and therefore comes from the
    // install file, which says true.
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
    // Null means that no user file is created, hence isNull() and not isEmpty(): an empty file
    // would be a different case.
    if (!user.isNull())
        QVERIFY(writeFile(userFile(), user));
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
    // The default "x" occurs in neither file, so getting it back would mean that the lookup had
    // missed both the user's entry and the installed one.
    QCOMPARE(Settings::readEntry(Settings::MainGroup, Settings::AudioKey, QStringLiteral("x")),
             audio);
    QCOMPARE(Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, true), maxCPU);
}

void TestSettings::userFileFolder_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome"); // null: unset; TMP: the temporary folder
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("written"); // under the temporary folder; empty: nowhere

    // TMP stands for the temporary folder, which differs from run to run; userFileFolder() puts
    // the real path in. A null value removes the variable and QByteArray("") sets it to nothing,
    // two cases the program has to treat alike here.
    const QByteArray home = "TMP/home";
    const QString underHome = QStringLiteral("home/.config/telvessa/Telvessa.ini");
    QTest::newRow("absolute XDG_CONFIG_HOME")
        << QByteArray("TMP/xdg") << home << "xdg/telvessa/Telvessa.ini";
    QTest::newRow("relative XDG_CONFIG_HOME: ignored") << QByteArray("relcfg") << home << underHome;
    QTest::newRow("empty XDG_CONFIG_HOME: ignored") << QByteArray("") << home << underHome;
    QTest::newRow("no XDG_CONFIG_HOME") << QByteArray() << home << underHome;
    QTest::newRow("no HOME: nothing written") << QByteArray() << QByteArray() << QString();
    QTest::newRow("empty HOME: nothing written") << QByteArray() << QByteArray("") << QString();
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
    // Takes the value as a copy because replace() changes it in place: "TMP/xdg" becomes the
    // temporary folder's path followed by "/xdg". "relcfg" has no TMP in it and stays relative.
    const auto set = [&tmp](const char *name, QByteArray value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.replace("TMP", tmp));
    };
    set("XDG_CONFIG_HOME", xdgConfigHome);
    set("HOME", home);
    // An empty folder serves as the current one during the writes. If a relative XDG_CONFIG_HOME
    // or HOME were used after all, "relcfg" or "home" would be created in it, and the entryList()
    // check below would find it.
    const QString working = m_dir->path() + QStringLiteral("/working");
    QVERIFY(QDir().mkpath(working));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working));

    // A lambda can be passed as a plain function pointer only if it captures nothing, so the
    // counter is static. Its initialiser runs once per process, which is why it is set to 0 again
    // for each row.
    static int notStored = 0;
    notStored = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.startsWith(QLatin1String("No home folder")))
                ++notStored;
        });
    // The results are kept and checked further down, because a failing QCOMPARE returns at once
    // and would leave the message handler and the current folder changed for the tests that
    // follow.
    const bool first = Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false);
    const bool second = Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, true);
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
        // The second write has to replace the value of the first: false was written, then true,
        // and true must be in the file.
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
    QVERIFY(::chmod(QFile::encodeName(shipped).constData(), 0444) == 0);
    QVERIFY(::chmod(QFile::encodeName(installRoot()).constData(), 0555) == 0);
    // Taken after the permissions are removed. For a user whom permission bits do not stop, such
    // as root, a write into the tree would succeed, and this comparison is what would still notice
    // it.
    const QStringList before = treeSums(installRoot());

    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));
    const QByteArray created = readFile(userFile());
    QVERIFY2(created.startsWith("# "), created.constData());
    QVERIFY(created.contains("maxCPU = false\n"));

    // Stands for the user editing the file by hand between two writes. The later writes must start
    // from the file as it now is on disk; writing back what was known from the first one would
    // drop this line.
    QByteArray withComment = created + "# mine, keep it\n";
    QVERIFY(writeFile(userFile(), withComment));
    Settings::rememberFolder("/some/where");
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, true));
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));

    const QByteArray after = readFile(userFile());
    QVERIFY2(after.contains("# mine, keep it\n"), after.constData());
    // One occurrence after three writes of the key shows that its line is replaced and not added
    // again. The count covers the whole file, so the comment header must not mention maxCPU
    // either.
    QCOMPARE(after.count("maxCPU"), 1);
    QVERIFY(after.contains("LastFolder = /some/where\n"));
    // Both the default given here and the installed value are true, so false can only have come
    // from the user's file.
    QCOMPARE(Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, true), false);
    QCOMPARE(treeSums(installRoot()), before);
}

void TestSettings::handsetWritesTheInstallFile()
{
    DesktopMode::set(DesktopMode::Mode::Handset);
    const QString shipped = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(shipped, "[Main]\nmaxCPU = true\n"));
    QVERIFY(Settings::writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));
    Settings::rememberFolder("/some/where");
    // Compared byte for byte: the value changes in place, no comment header is added, and
    // rememberFolder() leaves no [Desktop] group behind, as the handset stores no last folder.
    QCOMPARE(readFile(shipped), QByteArray("[Main]\nmaxCPU = false\n"));
    QVERIFY(!QFile::exists(userFile()));
}

void TestSettings::desktopChoice_data()
{
    QTest::addColumn<QByteArray>("install");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<int>("choice");

    // The choices go through the table as int, which needs no metatype registration;
    // desktopChoice() converts its result the same way before comparing.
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
    if (!install.isNull())
        QVERIFY(writeFile(installRoot() + QStringLiteral("Telvessa.ini"), install));
    if (!user.isNull())
        QVERIFY(writeFile(userFile(), user));
    // init() has set desktop mode, in which other settings do prefer the user's file, so the last
    // row shows that Enabled is looked up in the install file even then.
    QCOMPARE(int(Settings::desktopChoice()), choice);
}

void TestSettings::xcbOnWayland_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<bool>("platformOption");
    QTest::addColumn<bool>("xcb");

    // Either sign of a Wayland session is enough, WAYLAND_DISPLAY or XDG_SESSION_TYPE. Three
    // things outweigh them: desktop mode switched off, a platform named in QT_QPA_PLATFORM, and
    // one named on the command line, so that a platform the user picked is not overridden.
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

    // Here an empty value removes the variable. The session the tests run in may well have these
    // three set, and what it left there would otherwise decide the result of rows that leave them
    // out.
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

void TestSettings::modeOfTheRun_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("desktop");

    // An explicit choice wins over the hardware in both directions. With auto the card decides:
    // present means handset, absent means desktop.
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
    QCOMPARE(DesktopMode::resolve(DesktopMode::Choice(choice), card) == DesktopMode::Mode::Desktop,
             desktop);
}

void TestSettings::snapshotOfTheRun_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QByteArray>("user"); // null: no user file
    QTest::addColumn<QStringList>("expected");

    // Audio is left out on purpose of the comparison with the install file: in the desktop row it
    // still comes out as the installed *.flac, while Video, maxCPU, LastFolder and Resume come
    // from here.
    const QByteArray own = "[Main]\nVideo = *.webm\nmaxCPU = false\n"
                           "[Desktop]\nEnabled = true\nLastFolder = /mine\nResume = false\n";
    const QString on = QStringLiteral("true");
    // The installed file has LastFolder = /installed and Resume = false, yet the handset is
    // expected to report an empty folder and resume on: neither of the two is taken from the file
    // in this mode.
    QTest::newRow("handset: the install file alone, no folder remembered")
        << false << own
        << QStringList{QStringLiteral("*.flac"), QStringLiteral("*.mkv"), QStringLiteral("true"),
                       QStringLiteral("off"),    QStringLiteral(""),      on};
    // Enabled chooses the mode, which is known before the user's file is read.
    QTest::newRow("desktop: the user's entries win, Enabled aside")
        << true << own
        << QStringList{QStringLiteral("*.flac"), QStringLiteral("*.webm"), QStringLiteral("false"),
                       QStringLiteral("off"),    QStringLiteral("/mine"),  QStringLiteral("false")};
    // Resume is the user's choice: the installed file's Resume = false is not.
    QTest::newRow("desktop: no user file")
        << true << QByteArray()
        << QStringList{QStringLiteral("*.flac"),     QStringLiteral("*.mkv"),
                       QStringLiteral("true"),       QStringLiteral("off"),
                       QStringLiteral("/installed"), on};
    QTest::newRow("desktop: a user's boost that is no boolean leaves the installed one")
        << true << QByteArray("[Main]\nmaxCPU = maybe\n")
        << QStringList{QStringLiteral("*.flac"),     QStringLiteral("*.mkv"),
                       QStringLiteral("true"),       QStringLiteral("off"),
                       QStringLiteral("/installed"), on};
    QTest::newRow("desktop: a user's Resume that is no boolean leaves resume on")
        << true << QByteArray("[Desktop]\nResume = never\n")
        << QStringList{QStringLiteral("*.flac"),     QStringLiteral("*.mkv"),
                       QStringLiteral("true"),       QStringLiteral("off"),
                       QStringLiteral("/installed"), on};
}

// The values of a run come from one read of each file: a change on disk afterwards is not
// seen, while the store's own writes are.
void TestSettings::snapshotOfTheRun()
{
    QFETCH(bool, desktop);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, expected);

    const QString installed = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(installed, "[Main]\nAudio = *.flac\nVideo = *.mkv\nmaxCPU = true\n"
                                 "[Desktop]\nEnabled = false\nLastFolder = /installed\n"
                                 "Resume = false\n"));
    if (!user.isNull())
        QVERIFY(writeFile(userFile(), user));
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);

    Settings::Store store(installRoot());
    QCOMPARE(fields(store.snapshot()), expected);

    // None of the expected lists contains *.x or /x, so a second read of the disk would show at
    // once. Writing the user file also creates it in the rows that had none, and a file that
    // appears later must not be picked up either.
    const QByteArray changed = "[Main]\nAudio = *.x\nVideo = *.x\nmaxCPU = false\n"
                               "[Desktop]\nEnabled = true\nLastFolder = /x\nResume = 0\n";
    QVERIFY(writeFile(installed, changed));
    QVERIFY(writeFile(userFile(), changed));
    QCOMPARE(fields(store.snapshot()), expected);

    // Index 2 is the boost in fields(). Where "true" is expected, false is written and the list
    // then expects "false". The other five must stay as they were, although the file being written
    // to now holds the changed values.
    const bool boost = expected[2] == QLatin1String("true");
    QVERIFY(store.writeBool(Settings::MainGroup, Settings::MaxCpuKey, !boost));
    expected[2] = boost ? QStringLiteral("false") : QStringLiteral("true");
    QCOMPARE(fields(store.snapshot()), expected);
}

void TestSettings::writesOfTwoInstances_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QByteArray>("ours");   // the key this store writes
    QTest::addColumn<QByteArray>("theirs"); // the key the other instance writes
    QTest::addColumn<bool>("during");       // the other's write is under way when ours comes

    const QByteArray boost = "Main/maxCPU";
    const QByteArray folder = "Desktop/LastFolder";
    QTest::newRow("folder while the other writes the boost") << true << folder << boost << true;
    QTest::newRow("boost while the other writes the folder") << true << boost << folder << true;
    // With one key for both, the order decides: the file must end up with "ours", as this write is
    // made after the other's.
    QTest::newRow("the same key: ours, written last, stands") << true << boost << boost << true;
    QTest::newRow("handset: boost while the other writes Audio")
        << false << boost << QByteArray("Main/Audio") << true;
    QTest::newRow("the other's boost, written after we read") << true << folder << boost << false;
    QTest::newRow("handset: the other's Audio, written after we read")
        << false << boost << QByteArray("Main/Audio") << false;
}

// Two instances on one file: a write changes only its own key in the file as it is on disk,
// and one that comes while the other's is under way is kept until the other lets go of the
// lock, rather than putting back what it read before.
void TestSettings::writesOfTwoInstances()
{
    QFETCH(bool, desktop);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(bool, during);

    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
    const QString path = desktop ? userFile() : installRoot() + QStringLiteral("Telvessa.ini");
    // One comment stands before the first group and one after the last key, so the comparison at
    // the end also covers comments in both places.
    const QByteArray initial = "# kept\n[Main]\nAudio = *.ogg\nmaxCPU = true\n# kept too\n";
    QVERIFY(writeFile(path, initial));
    // What the two writes give one after the other: theirs, then ours.
    const QString model = m_dir->path() + QStringLiteral("/model.ini");
    QVERIFY(writeFile(model, initial));
    // The expected text comes from ZConfig itself, run on a separate file without any overlap, so
    // the layout it writes need not be spelled out. For the folder written against the boost this
    // gives maxCPU = theirs and LastFolder = ours. The values are plain text even for the boolean
    // key, as they are merely compared.
    QVERIFY(writeOver(model, Entry(theirs), QStringLiteral("theirs")));
    QVERIFY(writeOver(model, Entry(ours), QStringLiteral("ours")));
    const QByteArray expected = readFile(model);

    Settings::Store store(installRoot());
    // Makes sure that the store has read the file before the other instance changes it; a store
    // that read it later would see the other's value anyway and the test would prove nothing.
    QCOMPARE(store.snapshot().audio, QStringLiteral("*.ogg"));
    const Entry entry(ours);
    // The pointers passed on belong to entry, which therefore has to live as long as the lambda is
    // used.
    const auto ourWrite = [&] {
        return store.writeEntry(entry.group.constData(), entry.key.constData(),
                                QStringLiteral("ours"));
    };
    // No lock is held in this case, so the write must be in the file when the call returns; a
    // plain QCOMPARE checks it, without waiting. What it must not do is put back the other's key
    // as the store first read it.
    if (!during) {
        QVERIFY(writeOver(path, Entry(theirs), QStringLiteral("theirs")));
        QVERIFY(ourWrite());
        QCOMPARE(readFile(path), expected);
        return;
    }
    // A flock lock belongs to the open file, not to the process. This separate open therefore
    // keeps out the store as a second program would, and one process can play both instances.
    QFile held(path);
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
    ZConfig other(path); // read under the other's lock, before ours comes
    // Must return without waiting for the lock: the same thread releases it further down, so a
    // blocking call would never come back. The result is true although the value is merely kept
    // for later.
    const bool written = ourWrite();
    // The value is in force for this instance at once, but not in the file.
    const QString readBack =
        store.readEntry(entry.group.constData(), entry.key.constData(), QString());
    const QByteArray whileHeld = readFile(path);
    other.writeEntry(QString::fromUtf8(Entry(theirs).group), QString::fromUtf8(Entry(theirs).key),
                     QStringLiteral("theirs"));
    QVERIFY(other.flush());
    // Closing the file releases its lock, and from here on the kept write can go through.
    held.close();
    QVERIFY(written);
    QCOMPARE(readBack, QStringLiteral("ours"));
    QVERIFY2(whileHeld == initial, "the write did not wait for the other's lock");
    // Polls while running the event loop, for five seconds by default, since the kept write
    // arrives some time after the lock is released and not at a fixed moment.
    QTRY_COMPARE(readFile(path), expected);
}

// A write kept while the other instance replaced the file takes the lock on the file in its
// place: one that a third instance holds by then is waited for too.
void TestSettings::lockFollowsTheReplacedFile()
{
    DesktopMode::set(DesktopMode::Mode::Handset);
    const QString path = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(path, "[Main]\nmaxCPU = true\n"));
    Settings::Store store(installRoot());

    QFile second(path);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(second.handle(), LOCK_EX), 0);
    // Finds the lock taken and is kept. writeEntry() stores the folder even in handset mode, where
    // rememberFolder() would write nothing.
    const bool written = store.writeEntry("Desktop", "LastFolder", QStringLiteral("/ours"));
    // The second instance replaces the file and lets go; the third has locked the new file
    // before that and read it.
    const bool secondWritten = writeOver(path, Entry("Main/Audio"), QStringLiteral("*.second"));
    const QByteArray bySecond = readFile(path);
    QFile third(path);
    // The second instance still holds its lock, but on the old file, which the path no longer
    // names, so the new one can be locked at once. LOCK_NB turns the other case into a failure:
    // had the file been rewritten in place, a waiting call would hang here, as the same thread
    // holds the lock.
    const bool thirdLocked =
        third.open(QIODevice::ReadOnly) && ::flock(third.handle(), LOCK_EX | LOCK_NB) == 0;
    ZConfig thirdRead(path);
    // Frees the lock on the file that was replaced. A store that took it there without looking at
    // the path again would believe itself alone and write while the third instance is between its
    // read and its write.
    second.close();
    // The kept write tries again meanwhile.
    QTest::qWait(600);
    const QByteArray whileThird = readFile(path);
    // Changes what was read before the wait. Had our write gone in meanwhile, this flush would
    // overwrite it and LastFolder would be lost.
    thirdRead.writeEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), QStringLiteral("false"));
    const bool thirdWritten = thirdRead.flush();
    third.close();

    QVERIFY(written);
    QVERIFY(secondWritten);
    QVERIFY(thirdLocked);
    QVERIFY(thirdWritten);
    QVERIFY2(whileThird == bySecond, "the write took the lock of the file that had been replaced");
    // One value from each instance: maxCPU from the third, Audio from the second, LastFolder from
    // the store. Audio is added at the end of the existing group, and the new group follows after
    // a blank line.
    QTRY_COMPARE(readFile(path), QByteArray("[Main]\nmaxCPU = false\nAudio = *.second\n\n"
                                            "[Desktop]\nLastFolder = /ours\n"));
}

void TestSettings::manyWritersKeepEveryKey_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("keys"); // each writer's

    QTest::newRow("desktop: 10 writers of 50 keys each") << true << 10 << 50;
    QTest::newRow("handset: 10 writers of 50 keys each") << false << 10 << 50;
    QTest::newRow("handset: 2 writers of 300 keys each") << false << 2 << 300;
}

// Instances of the program writing the one file at once, each through the settings of its
// own process: every key of every writer is in the file at the end.
void TestSettings::manyWritersKeepEveryKey()
{
    QFETCH(bool, desktop);
    QFETCH(int, writers);
    QFETCH(int, keys);

    const QString path = desktop ? userFile() : installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(path, "[Main]\nmaxCPU = true\n"));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        processes.push_back(std::make_unique<QProcess>());
        // Passes on what a writer prints to stderr, so the reason for its failure appears in the
        // test's own output.
        processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The arguments are the install root, the mode, the start of the key names and the number
        // of keys. The writers inherit HOME and XDG_CONFIG_HOME from init(), so in desktop mode
        // they share one user file. The k after the number keeps the names apart: without it,
        // writer 1 with key 12 and writer 11 with key 2 would both give w112.
        processes.back()->start(QStringLiteral(SETTINGS_WRITER),
                                {installRoot(),
                                 desktop ? QStringLiteral("desktop") : QStringLiteral("handset"),
                                 QStringLiteral("w%1k").arg(w), QString::number(keys)});
    }
    // Waiting starts after the last writer has been launched; waiting inside the first loop would
    // run them one after another, with nothing competing for the file. The limit is two minutes
    // for each. The exit status comes before the exit code, which means nothing after a crash.
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    const ZConfig result(path);
    QStringList lost;
    for (int w = 0; w < writers; ++w) {
        // Each writer numbers its keys from 1 and stores the number as the value, so writer 3 must
        // have left w3k7 = 7. Missing keys are collected and not checked one by one, so a failure
        // shows which ones were lost.
        for (int k = 1; k <= keys; ++k) {
            const QString key = QStringLiteral("w%1k%2").arg(w).arg(k);
            if (result.readEntry(QStringLiteral("Main"), key) != QString::number(k))
                lost << key;
        }
    }
    QCOMPARE(lost, QStringList());
    // The key that was there before the writers started must survive their writes too.
    QCOMPARE(result.readEntry(QStringLiteral("Main"), QStringLiteral("maxCPU")),
             QStringLiteral("true"));
}

// Once start-up has chosen the form, every store takes it, whatever the mode says later.
void TestSettings::formChosenOnce()
{
    const QString installed = installRoot() + QStringLiteral("Telvessa.ini");
    QVERIFY(writeFile(installed, "[Main]\nmaxCPU = true\n"));
    // The mode is set to the opposite of the form in each round, so the file that changes tells
    // which of the two the store follows. In the first round, with the desktop form, the user's
    // file gets the value and the installed one keeps true; in the second it is the other way
    // round.
    for (const bool desktop : {true, false}) {
        Settings::useFormFor(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
        DesktopMode::set(!desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
        QVERIFY(Settings::Store(installRoot())
                    .writeBool(Settings::MainGroup, Settings::MaxCpuKey, false));
        QCOMPARE(readFile(installed).contains("maxCPU = false"), !desktop);
        QCOMPARE(readFile(userFile()).contains("maxCPU = false"), desktop);
        // Removes the file just written. After the first round that is the user's file, which
        // would otherwise still hold maxCPU = false and fail the check of the second; the
        // installed file is still in place for that round.
        QVERIFY(QFile::remove(desktop ? userFile() : installed));
    }
}

// Builds a QCoreApplication, so no display is needed, not even for the xcb rows, which merely ask
// for the decision. The event loop that QTRY_COMPARE and qWait run is there all the same.
QTEST_GUILESS_MAIN(TestSettings)

#include "tst_settings.moc"
