// SPDX-License-Identifier: GPL-2.0-or-later
// Broken language and settings files as the program's own units read them: the language
// strings, the file browser's patterns, and the CPU boost toggle on a settings file that
// cannot be written.
#include "SelectionSupport.h"
#include "app/FileBrowser.h"
#include "app/ZFileOpenDialog.h"
#include "app/ZLng.h"
#include "base/RunState.h"
#include "base/Settings.h"
#include "handset/ZOptionsMenu.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace SelectionSupport;

namespace {

// Stands for "a folder in the file's place" in the tables.
const QByteArray Folder = "<folder>";

// These texts serve twice: as the keys written into the test language files, and as the strings
// expected when no usable language file is found, because a string without a translation then
// reads as its own key. The order must match strings(), since the lists are compared position by
// position.
const QStringList KeyTexts = {QStringLiteral("PLAY"), QStringLiteral("EXIT"),
                              QStringLiteral("ABOUT"), QStringLiteral("MENU"),
                              QStringLiteral("MAXCPU")};

// Collects the loaded strings in the order of KeyTexts. A key added there needs its member added
// here at the same position, or every row fails.
QStringList strings(const ZLng &l)
{
    return {l.LNG_PLAY, l.LNG_EXIT, l.LNG_ABOUT, l.LNG_MENU, l.LNG_MAXCPU};
}

// Builds a language file's group in which each value names its key and its source: menuGroup("en")
// holds the line "PLAY = PLAY of en". A wrong result therefore shows which file or which duplicate
// group it came from. The eol argument allows the same text with CRLF line ends.
QByteArray menuGroup(const QByteArray &tag, const QByteArray &eol = "\n")
{
    QByteArray text = "[Menu]" + eol;
    for (const QString &key : KeyTexts)
        text += key.toUtf8() + " = " + key.toUtf8() + " of " + tag + eol;
    return text;
}

// The expected counterpart of menuGroup(): stringsOf("en") starts with "PLAY of en". The two must
// build their values alike.
QStringList stringsOf(const QString &tag)
{
    QStringList result;
    for (const QString &key : KeyTexts)
        result << key + QStringLiteral(" of ") + tag;
    return result;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The size must be
// a multiple of 4: the buffer starts uninitialised and is filled in whole 32-bit words, 4096 bytes
// being 1024 words, so a remainder would keep undefined bytes.
QByteArray garbage(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    bytes.replace('[', '('); // no header can come of it by chance
    return bytes;
}

// Puts content at path, or a folder with Folder; nothing for a null content.
bool place(const QString &path, const QByteArray &content)
{
    // Null and empty differ here: a null content leaves the path absent and counts as success,
    // while an empty but non-null one goes on to writeFile().
    if (content.isNull())
        return true;
    // A folder under the file's name exists but cannot be read as a file, which is a different
    // failure from a missing file.
    if (content == Folder)
        return QDir().mkpath(path);
    return writeFile(path, content);
}

} // namespace

// Every test and every data row runs between init() and cleanup() in a temporary folder of its
// own. The table rows hold raw file contents, which place() puts on disk before the unit under
// test is created; the check then looks at what the unit made of them. Slots run in the order of
// their declaration, which is what keeps the test that drops privileges at the end.
class TestFaultsSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void languageFiles_data();
    void languageFiles();
    void browserPatterns_data();
    void browserPatterns();
    // Gives up the power to override file modes: must stay the last test.
    void cpuBoostOnReadOnlySettings();

private:
    // Ends with a slash, so names are appended to it directly. It needs a live m_dir and so works
    // only between init() and the reset in cleanup().
    QString root() const { return m_dir->path() + QLatin1Char('/'); }

    // Owns the folder on disk: resetting the pointer deletes the whole tree.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFaultsSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFaultsSettings::cleanup()
{
    // The path is static and outlives the test. It may point into the folder that is about to go,
    // so it is cleared first.
    ZLng::setSystemConfigPath(QString());
    // A folder left read-only by the last test must still go.
    ::chmod(QFile::encodeName(root() + QStringLiteral("inst")).constData(), 0755);
    // This has to follow the chmod, because entries cannot be removed from a folder without write
    // permission, and because root() reads m_dir.
    m_dir.reset();
    // A window that outlived its test would be found here, in the test that left it, and not in a
    // later one.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Rows without a system settings file test the parsing of en.lng alone. The later rows supply both
// languages, so that the language of the result tells whether the system file was understood.
void TestFaultsSettings::languageFiles_data()
{
    QTest::addColumn<QByteArray>("system"); // the handset's settings file; null: none
    QTest::addColumn<QByteArray>("en");     // lng/en.lng, the fallback
    QTest::addColumn<QByteArray>("de");     // lng/de.lng; null: none
    QTest::addColumn<QStringList>("expected");

    const QByteArray noSystem;
    const QByteArray noDe;
    QTest::newRow("en.lng a folder: key texts") << noSystem << Folder << noDe << KeyTexts;
    QTest::newRow("en.lng binary garbage: key texts")
        << noSystem << garbage(64 * 1024, 3) << noDe << KeyTexts;

    // The early PLAY must lose to the one at the very end, so a reader that stops at the first
    // match or after a size limit fails. Each comment line is 101 bytes (2 + 98 + 1), so about
    // 103,820 of them carry the text past 10 MiB before the real group follows.
    QByteArray big = "[Menu]\nPLAY = early\n";
    const QByteArray comment = "; " + QByteArray(98, 'x') + '\n';
    while (big.size() < 10 * 1024 * 1024)
        big += comment;
    QTest::newRow("en.lng 10 MB long with its strings at the end: the strings")
        << noSystem << big + menuGroup("en") << noDe << stringsOf(QStringLiteral("en"));
    QTest::newRow("en.lng with CRLF line ends: the strings without CR")
        << noSystem << menuGroup("en", "\r\n") << noDe << stringsOf(QStringLiteral("en"));
    // The mark sits directly before "[Menu]". Unless it is skipped, the first line is no group
    // header and the strings under it are lost.
    QTest::newRow("en.lng with a byte order mark: the strings")
        << noSystem << "\xEF\xBB\xBF" + menuGroup("en") << noDe << stringsOf(QStringLiteral("en"));
    // Groups of the same name add up key by key: the second [Menu] replaces all the strings of the
    // first, the third replaces only MENU, and the other four stay "of en". PLAY under [Info] must
    // not leak into the menu.
    QTest::newRow("en.lng with duplicate keys and groups: the last of each")
        << noSystem
        << menuGroup("first") + "[Info]\nPLAY = info\n" + menuGroup("en") + "[Menu]\nMENU = last\n"
        << noDe
        << QStringList{QStringLiteral("PLAY of en"), QStringLiteral("EXIT of en"),
                       QStringLiteral("ABOUT of en"), QStringLiteral("last"),
                       QStringLiteral("MAXCPU of en")};
    // Values are taken literally up to the line end: no splitting at commas, no stripping of
    // quotes, no expansion of %. MAXCPU therefore comes out as two quote characters and not as an
    // empty string.
    QTest::newRow("en.lng with commas, quotes and %: kept whole")
        << noSystem
        << QByteArray("[Menu]\nPLAY = \"Play\", now\nEXIT = 100%\nABOUT = %s%n%x\n"
                      "MENU = 'a, b'\nMAXCPU = \"\"\n")
        << noDe
        << QStringList{QStringLiteral("\"Play\", now"), QStringLiteral("100%"),
                       QStringLiteral("%s%n%x"), QStringLiteral("'a, b'"), QStringLiteral("\"\"")};

    const QByteArray de = "[SYS_SYSTEM_SET]\nLanguageType = de\n";
    QTest::newRow("system settings a folder: en.lng")
        << Folder << menuGroup("en") << menuGroup("de") << stringsOf(QStringLiteral("en"));
    QTest::newRow("system settings binary garbage: en.lng")
        << garbage(4096, 5) << menuGroup("en") << menuGroup("de")
        << stringsOf(QStringLiteral("en"));
    QTest::newRow("system settings with a byte order mark and CRLF: its language")
        << QByteArray("\xEF\xBB\xBF[SYS_SYSTEM_SET]\r\nLanguageType = de\r\n") << menuGroup("en")
        << menuGroup("de") << stringsOf(QStringLiteral("de"));
    // The second text repeats the group header as well as the key, so this covers a duplicate
    // group too. Had the first entry won, the strings would be "of en".
    QTest::newRow("system settings with duplicate keys: the last")
        << QByteArray("[SYS_SYSTEM_SET]\nLanguageType = en\n") + de << menuGroup("en")
        << menuGroup("de") << stringsOf(QStringLiteral("de"));
}

void TestFaultsSettings::languageFiles()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, en);
    QFETCH(QByteArray, de);
    QFETCH(QStringList, expected);

    const QString systemPath = root() + QStringLiteral("ezx_system.cfg");
    QVERIFY(place(systemPath, system));
    QVERIFY(place(root() + QStringLiteral("lng/en.lng"), en));
    QVERIFY(place(root() + QStringLiteral("lng/de.lng"), de));
    // Set before autoLoadLng(), so that the load below picks its language by this row's file.
    ZLng::setSystemConfigPath(systemPath);

    ZLng texts;
    // ProgDir is the folder above lng/, given with its trailing slash.
    texts.ProgDir = root();
    texts.autoLoadLng(true);
    QCOMPARE(strings(texts), expected);
}

// The expected icons stand in the order a.mp3, b.avi, c.ogg, d.mkv. The two possible results share
// no position, so each row shows clearly which patterns were in force.
void TestFaultsSettings::browserPatterns_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("icons"); // of a.mp3, b.avi, c.ogg and d.mkv

    const QString audio = QStringLiteral("fm_audio_small.g");
    const QString video = QStringLiteral("fm_vid_small.g");
    const QString other = QStringLiteral("multimedia_small.g");
    const QStringList defaults{audio, video, other, other};
    // Patterns from the file replace the defaults and do not add to them: with Audio = *.ogg,
    // a.mp3 falls back to the general icon.
    const QStringList oggMkv{other, other, audio, video};

    QTest::newRow("a folder in its place: the default patterns") << Folder << defaults;
    QTest::newRow("binary garbage: the default patterns") << garbage(64 * 1024, 9) << defaults;
    QTest::newRow("CRLF line ends: its patterns")
        << QByteArray("[Main]\r\nAudio = *.ogg\r\nVideo = *.mkv\r\n") << oggMkv;
    QTest::newRow("byte order mark: its patterns")
        << QByteArray("\xEF\xBB\xBF[Main]\nAudio = *.ogg\nVideo = *.mkv\n") << oggMkv;
    // Taking the first [Main] would give the default icons again, and letting [Other] count would
    // give b.avi the audio icon. Only the last [Main] gives the expected list.
    QTest::newRow("duplicate keys and groups: the last of each")
        << QByteArray("[Main]\nAudio = *.mp3\nVideo = *.avi\n[Other]\nAudio = *.avi\n"
                      "[Main]\nAudio = *.ogg\nVideo = *.mkv\n")
        << oggMkv;
}

void TestFaultsSettings::browserPatterns()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, icons);

    // Written before the browser is constructed, so the patterns are there whenever it reads them.
    QVERIFY(place(root() + QStringLiteral("Telvessa.ini"), settings));
    FileBrowser fb(QStringLiteral("*"), root(), QStringLiteral("%I%M"), nullptr, 0);
    QStringList shown;
    // The files are never created: the icon follows from the name and the patterns alone.
    for (const char *name : {"a.mp3", "b.avi", "c.ogg", "d.mkv"})
        shown << fb.getIconName(QString::fromLatin1(name));
    QCOMPARE(shown, icons);
}

// With the settings file and its folder both read-only, toggling the boost must still change the
// running program and must leave the disk as it was.
void TestFaultsSettings::cpuBoostOnReadOnlySettings()
{
    const QString inst = root() + QStringLiteral("inst/");
    const QString ini = inst + QStringLiteral("Telvessa.ini");
    // The comment line makes a rewrite visible even if the value written were the same.
    const QByteArray content = "[Main]\nmaxCPU = true\n# left as it is\n";
    QVERIFY(writeFile(ini, content));
    QVERIFY(makeTree(root() + QStringLiteral("media"), {QStringLiteral("a.mp3")}));
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The file's own mode is not enough: a writer that makes a new file and renames it over the
    // old one needs write permission on the folder only. The mode comes last, since the ini file
    // has to be created first.
    QCOMPARE(::chmod(QFile::encodeName(inst).constData(), 0555), 0);

    // Root writes whatever the modes say; without those powers the file is read-only for real.
    QVERIFY(obeyFileModes());
    // These two probes prove the setup before the program is blamed: the file cannot be opened for
    // writing, and the folder takes no new file. Append keeps the content whole should the open
    // succeed after all.
    QFile probe(ini);
    QVERIFY(!probe.open(QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(!writeFile(inst + QStringLiteral("probe"), "x"));

    RunState run; // no language strings loaded, the boost on
    Settings::Store settings(inst);
    ZFileOpenDialog dlg(run, settings, root() + QStringLiteral("media"), inst,
                        QStringLiteral("*.mp3"));
    // The menu is reached as a child object of the dialog, so the test drives the same item a user
    // would.
    auto *menu = dlg.findChild<ZOptionsMenu *>();
    QVERIFY(menu);
    QVERIFY(menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu));

    // The boost starts on, so the first activation turns it off and the second on again. Both
    // directions must work although neither can be stored.
    for (const bool expected : {false, true}) {
        menu->activateItem(ZFileOpenDialog::MenuMaxCpu);
        // The toggled value governs the run all the same.
        QCOMPARE(run.maxCPU, expected);
        QCOMPARE(menu->isItemChecked(ZFileOpenDialog::MenuMaxCpu), expected);
        QVERIFY(readFile(ini) == content);
        // Hidden entries are listed too, so a temporary or lock file left by a failed save would
        // show.
        QCOMPARE(QDir(inst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Telvessa.ini")});
    }
}

SELECTION_TEST_MAIN(TestFaultsSettings)

#include "tst_faults_settings.moc"
