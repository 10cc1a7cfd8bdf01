// SPDX-License-Identifier: GPL-2.0-or-later
// The file browser list on folders built by the tests.

#include "SelectionSupport.h"
#include "app/FileBrowser.h"
#include "base/DirListing.h"
#include "base/NeighbourSearch.h"
#include "handset/RES_ICON_Reader.h"
#include "handset/ZSettingItem.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace SelectionSupport;

namespace {

const QString DefaultFilter = QStringLiteral("*.mp3 *.avi");

// The usual test folder: two sub-folders, two matching files and one that is not listed.
const QStringList MixedFolder = {QStringLiteral("Music/"), QStringLiteral(".hidden/"),
                                 QStringLiteral("B.mp3"), QStringLiteral("a.mp3"),
                                 QStringLiteral("notes.txt")};

// Resolves links, as the temporary folder may itself be reached through one while the browser
// keeps canonical paths. The path has to exist: for one that does not, QFileInfo returns an empty
// string.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// progDir is the folder in which a test may place Telvessa.ini, and is given with its trailing
// slash. The browser belongs to the caller; held in a variable declared after the temporary
// folder, it is destroyed before that folder is removed.
std::unique_ptr<FileBrowser> makeBrowser(const QString &progDir,
                                         const QString &filter = DefaultFilter)
{
    return std::make_unique<FileBrowser>(filter, progDir, QStringLiteral("%I%M"), nullptr, 0);
}

// A shown, laid-out list is needed where a test clicks on a row, since the row's rectangle comes
// from the layout.
bool showAndWait(QWidget *widget)
{
    widget->resize(240, 320);
    widget->show();
    return QTest::qWaitForWindowExposed(widget);
}

} // namespace

class TstFileBrowser final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void listing_data();
    void listing();
    void constructionListsWorkingFolder();
    void entryIcons();
    void rootFolder();
    void unreadableFolder_data();
    void unreadableFolder();
    void backEntryWithoutItsFolder_data();
    void backEntryWithoutItsFolder();
    void entryKinds_data();
    void entryKinds();
    void neighbours_data();
    void neighbours();
    void neighboursFoundAside_data();
    void neighboursFoundAside();
    void acting_data();
    void acting();
    void highlighting_data();
    void highlighting();
    void iconName_data();
    void iconName();
};

// A browser that leaked from a test would still be a top-level widget and show up here.
void TstFileBrowser::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Expected lists start with the back entry, then folders, then files, the last two sorted
// separately. current is 1, the first row under the back entry, or -1 when the back entry is
// alone. fileName is set where row 1 is a file, because a current folder gives no name.
void TstFileBrowser::listing_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("dirOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("fileName"); // under the folder, "" for none

    const QString none;
    // B.mp3 precedes a.mp3 because code units are compared: B is 0x42, a is 0x61.
    QTest::newRow("back entry, folders, then matching files")
        << MixedFolder << DefaultFilter << false
        << QStringList{QStringLiteral(".."), QStringLiteral(".hidden"), QStringLiteral("Music"),
                       QStringLiteral("B.mp3"), QStringLiteral("a.mp3")}
        << 1 << none;
    QTest::newRow("folders only") << MixedFolder << DefaultFilter << true
                                  << QStringList{QStringLiteral(".."), QStringLiteral(".hidden"),
                                                 QStringLiteral("Music")}
                                  << 1 << none;
    QTest::newRow("first file under the back entry is current and named")
        << QStringList{QStringLiteral("b.avi"), QStringLiteral("A.mp3"), QStringLiteral("c.wav")}
        << DefaultFilter << false
        << QStringList{QStringLiteral(".."), QStringLiteral("A.mp3"), QStringLiteral("b.avi")} << 1
        << "A.mp3";
    // The underscore, 0x5F, falls between Z, 0x5A, and the small letters from 0x61 on, so _x
    // stands after Zeta and before alpha.
    QTest::newRow("code-unit order, upper case first")
        << QStringList{QStringLiteral("alpha/"), QStringLiteral("Zeta/"), QStringLiteral("_x/"),
                       QStringLiteral("Alpha/"), QStringLiteral("z.mp3"), QStringLiteral("Z.mp3"),
                       QStringLiteral("_.mp3")}
        << DefaultFilter << false
        << QStringList{QStringLiteral(".."),    QStringLiteral("Alpha"), QStringLiteral("Zeta"),
                       QStringLiteral("_x"),    QStringLiteral("alpha"), QStringLiteral("Z.mp3"),
                       QStringLiteral("_.mp3"), QStringLiteral("z.mp3")}
        << 1 << none;
    // The list has one row, yet nothing is current: the back entry is not preselected.
    QTest::newRow("empty folder: back entry alone, nothing current")
        << QStringList{} << DefaultFilter << false << QStringList{QStringLiteral("..")} << -1
        << none;
    // The file named mp3 has no dot, so *.mp3 does not take it.
    QTest::newRow("no matching file: back entry alone")
        << QStringList{QStringLiteral("notes.txt"), QStringLiteral("mp3")} << DefaultFilter << false
        << QStringList{QStringLiteral("..")} << -1 << none;
    QTest::newRow("hidden files match, letter case ignored")
        << QStringList{QStringLiteral(".x.mp3"), QStringLiteral("LOUD.MP3"),
                       QStringLiteral("q.ogg")}
        << QStringLiteral("*.mp3") << false
        << QStringList{QStringLiteral(".."), QStringLiteral(".x.mp3"), QStringLiteral("LOUD.MP3")}
        << 1 << ".x.mp3";
    // Leading, trailing and repeated blanks merely separate: the two patterns act as if written
    // with a single blank between them, and c.mp3 stays out.
    QTest::newRow("patterns separated by several blanks")
        << QStringList{QStringLiteral("a.ogg"), QStringLiteral("b.mkv"), QStringLiteral("c.mp3")}
        << QStringLiteral("  *.ogg   *.mkv ") << false
        << QStringList{QStringLiteral(".."), QStringLiteral("a.ogg"), QStringLiteral("b.mkv")} << 1
        << "a.ogg";
    QTest::newRow("patterns separated by tabs and mixed runs of blanks and tabs")
        << QStringList{QStringLiteral("a.ogg"), QStringLiteral("b.mkv"), QStringLiteral("c.mp3"),
                       QStringLiteral("d.wav")}
        << QStringLiteral("\t*.ogg\t\t*.mkv \t *.wav\t") << false
        << QStringList{QStringLiteral(".."), QStringLiteral("a.ogg"), QStringLiteral("b.mkv"),
                       QStringLiteral("d.wav")}
        << 1 << "a.ogg";
    // my song.mp3 comes first of the files, as m is 0x6D and Ü is 0xDC; a folder starting with the
    // same Ü still stands before both.
    QTest::newRow("names with blanks and non-ASCII letters")
        << QStringList{QStringLiteral("Ünter Wegs/"), QStringLiteral("Über.mp3"),
                       QStringLiteral("my song.mp3")}
        << DefaultFilter << false
        << QStringList{QStringLiteral(".."), QStringLiteral("Ünter Wegs"),
                       QStringLiteral("my song.mp3"), QStringLiteral("Über.mp3")}
        << 1 << none;
    // The sort compares eight bytes at a time: names that share their first eight bytes and
    // one of them ends there.
    QTest::newRow("a name of eight bytes before its longer namesakes")
        << QStringList{QStringLiteral("abcdefgh.mp3"), QStringLiteral("abcdefgh/"),
                       QStringLiteral("abcdefghij/"), QStringLiteral("abcdefg.mp3")}
        << DefaultFilter << false
        << QStringList{QStringLiteral(".."), QStringLiteral("abcdefgh"),
                       QStringLiteral("abcdefghij"), QStringLiteral("abcdefg.mp3"),
                       QStringLiteral("abcdefgh.mp3")}
        << 1 << none;
    // In UTF-16 a character beyond U+FFFF (a surrogate pair) sorts before U+FF21; by code
    // point or UTF-8 byte it would come after.
    QTest::newRow("code-unit order beyond the basic plane")
        << QStringList{QStringLiteral("\uFF21.mp3"), QStringLiteral("\U0001F600.mp3")}
        << DefaultFilter << false
        << QStringList{QStringLiteral(".."), QStringLiteral("\U0001F600.mp3"),
                       QStringLiteral("\uFF21.mp3")}
        << 1 << "\U0001F600.mp3";
    QTest::newRow("a name only a full wildcard pattern takes, letter case ignored")
        << QStringList{QStringLiteral("take-01.wav"), QStringLiteral("TAKE-02.WAV"),
                       QStringLiteral("take-1.wav"), QStringLiteral("b.mp3")}
        << QStringLiteral("*.mp3 take-??.*") << false
        << QStringList{QStringLiteral(".."), QStringLiteral("TAKE-02.WAV"), QStringLiteral("b.mp3"),
                       QStringLiteral("take-01.wav")}
        << 1 << "TAKE-02.WAV";
    // b.gz is left out: it has the last part of the ending but not all of .tar.gz. The comparison
    // must cover the whole ending, not just what follows the last dot.
    QTest::newRow("a longer ending as a pattern")
        << QStringList{QStringLiteral("a.tar.gz"), QStringLiteral("b.gz"),
                       QStringLiteral("c.TAR.GZ")}
        << QStringLiteral("*.tar.gz") << false
        << QStringList{QStringLiteral(".."), QStringLiteral("a.tar.gz"), QStringLiteral("c.TAR.GZ")}
        << 1 << "a.tar.gz";
    // An empty filter takes no file, in contrast to QDir, where an empty list of name filters
    // takes them all.
    QTest::newRow("no patterns: back entry and folders only")
        << MixedFolder << QString() << false
        << QStringList{QStringLiteral(".."), QStringLiteral(".hidden"), QStringLiteral("Music")}
        << 1 << none;
    QTest::newRow("blanks only: back entry and folders only")
        << MixedFolder << QStringLiteral("  \t ") << false
        << QStringList{QStringLiteral(".."), QStringLiteral(".hidden"), QStringLiteral("Music")}
        << 1 << none;
}

void TstFileBrowser::listing()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, filter);
    QFETCH(bool, dirOnly);
    QFETCH(QStringList, expected);
    QFETCH(int, current);
    QFETCH(QString, fileName);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The listed folder lies one level down, so the link made beside it does not appear among its
    // entries.
    const QString folder = tmp.path() + QStringLiteral("/folder");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(makeTree(folder, entries));

    QVERIFY(QFile::link(folder, tmp.path() + QStringLiteral("/link")));

    auto fb = makeBrowser(tmp.path() + QLatin1Char('/'), filter);
    // The constructor has already listed the working folder, so the flag is set before setDir() to
    // count for the listing compared below.
    fb->setDirOnly(dirOnly);
    // Through a link and "..": the folder path kept is the canonical one.
    fb->setDir(tmp.path() + QStringLiteral("/link/../link"));

    QCOMPARE(texts(*fb), expected);
    QCOMPARE(fb->currentItem(), current);
    // The path given was link/../link under the temporary folder: link/.. leads back there, and
    // the second link resolves to folder.
    QCOMPARE(fb->getFilePath(), canonical(folder));
    QCOMPARE(fb->getFileName(),
             fileName.isEmpty() ? QString() : canonical(folder) + QLatin1Char('/') + fileName);
}

void TstFileBrowser::constructionListsWorkingFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = canonical(tmp.path());
    QVERIFY(makeTree(root,
                     {QStringLiteral("b.mp3"), QStringLiteral("a.avi"), QStringLiteral("c.txt")}));
    // The constructor reads the process's working folder, so it is switched just around that call.
    // It goes back before the checks, as a failing check returns at once and would leave later
    // tests in a folder that has been deleted.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root));
    auto fb = makeBrowser(root + QLatin1Char('/'));
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(texts(*fb),
             (QStringList{QStringLiteral(".."), QStringLiteral("a.avi"), QStringLiteral("b.mp3")}));
    // setDir() was not called: path and current file come from construction alone.
    QCOMPARE(fb->getFilePath(), root);
    QCOMPARE(fb->getFileName(), root + QStringLiteral("/a.avi"));
}

// The rows line up with the icons list by index: back entry, folder, audio file, video file.
// Pixmaps are converted to images for the comparison, since QPixmap has no comparison of its own
// contents.
void TstFileBrowser::entryIcons()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeTree(tmp.path(),
                     {QStringLiteral("Music/"), QStringLiteral("a.mp3"), QStringLiteral("b.avi")}));

    auto fb = makeBrowser(tmp.path() + QLatin1Char('/'));
    fb->setDir(tmp.path());
    QCOMPARE(texts(*fb), (QStringList{QStringLiteral(".."), QStringLiteral("Music"),
                                      QStringLiteral("a.mp3"), QStringLiteral("b.avi")}));

    RES_ICON_Reader reader;
    const QStringList icons = {
        QStringLiteral("gen_back_to_arrw_small.k"), QStringLiteral("fm_folder_small.k"),
        QStringLiteral("fm_audio_small.g"), QStringLiteral("fm_vid_small.g")};
    for (int i = 0; i < icons.size(); ++i) {
        const QImage shown = fb->item(i)->pixmap(0).toImage();
        QVERIFY2(!shown.isNull(), qPrintable(texts(*fb).at(i)));
        QVERIFY2(shown == reader.getIcon(icons.at(i), false).toImage(), qPrintable(icons.at(i)));
    }
    // The pictures differ, or the check above proves nothing.
    QVERIFY(fb->item(1)->pixmap(0).toImage() != fb->item(2)->pixmap(0).toImage());
}

// The root differs from other folders: it has no back entry, and nothing is current after the
// listing even though there are entries.
void TstFileBrowser::rootFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    auto fb = makeBrowser(tmp.path() + QLatin1Char('/'));
    fb->setDir(QStringLiteral("/"));

    QCOMPARE(fb->getFilePath(), QStringLiteral("/"));
    QVERIFY(fb->count() > 1);
    QVERIFY(!texts(*fb).contains(QStringLiteral("..")));
    QCOMPARE(fb->currentItem(), -1);

    // Entries of "/" are reached through "//name"; the list opens them all the same.
    fb->setCurrentItem(indexOf(*fb, QStringLiteral("tmp")));
    // Fails here, before the key press, when the list has no tmp entry to select.
    QVERIFY(fb->currentItem() >= 0);
    QTest::keyClick(fb.get(), Qt::Key_Return);
    // Compared in canonical form because /tmp is a link on some systems.
    QCOMPARE(fb->getFilePath(), canonical(QStringLiteral("/tmp")));
    QCOMPARE(fb->item(0)->getSubItemText(1, 0), QStringLiteral(".."));
}

// Two outcomes are told apart. A target that is no folder empties the list but keeps the earlier
// folder path; a folder that exists but cannot be read becomes the current path, with a back entry
// as the way out.
void TstFileBrowser::unreadableFolder_data()
{
    QTest::addColumn<QString>("target");    // under the fixture
    QTest::addColumn<QStringList>("shown"); // what the list shows afterwards
    QTest::addColumn<bool>("moved");        // the folder path becomes the target's

    QTest::newRow("folder that does not exist") << "gone" << QStringList{} << false;
    QTest::newRow("a file, not a folder") << "good/a.mp3" << QStringList{} << false;
    QTest::newRow("folder of mode 000: back entry alone, leading back")
        << "locked" << QStringList{QStringLiteral("..")} << true;
}

void TstFileBrowser::unreadableFolder()
{
    QFETCH(QString, target);
    QFETCH(QStringList, shown);
    QFETCH(bool, moved);
    // Run as root, the tests give up reading past file modes here: the rest of this test only
    // touches its own files.
    if (target == QLatin1String("locked") && !obeyFileModes())
        QSKIP("this process reads every folder whatever its mode");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = canonical(tmp.path());
    QVERIFY(makeTree(root, {QStringLiteral("good/a.mp3"), QStringLiteral("locked/b.mp3")}));
    // The mode is taken away after b.mp3 has been created inside, which needs access to the
    // folder.
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/locked"), {}));

    auto fb = makeBrowser(root + QLatin1Char('/'));
    fb->setDir(root + QStringLiteral("/good"));
    const QString good = fb->getFilePath();
    const QString file = fb->getFileName();
    // The back entry and a.mp3: a known state whose path and file name serve as the reference
    // below.
    QCOMPARE(fb->count(), 2);

    fb->setDir(root + QLatin1Char('/') + target);
    const QDir unreadable(root + QLatin1Char('/') + target);
    // Confirms the fixture itself: QDir::exists() is false for the missing path and for the file,
    // while the locked folder exists but is not readable.
    QVERIFY(!unreadable.exists() || !unreadable.isReadable());
    QCOMPARE(texts(*fb), shown);
    QCOMPARE(fb->currentItem(), -1);
    QCOMPARE(fb->getFilePath(), moved ? root + QLatin1Char('/') + target : good);
    // The file name stays that of good/a.mp3 in all three rows, even where the folder path has
    // moved to the locked folder.
    QCOMPARE(fb->getFileName(), file);
    if (moved) {
        fb->setCurrentItem(0);
        QTest::keyClick(fb.get(), Qt::Key_Return);
        QCOMPARE(fb->getFilePath(), root);
        QCOMPARE(texts(*fb), (QStringList{QStringLiteral(".."), QStringLiteral("good"),
                                          QStringLiteral("locked")}));
    }

    // Gives the owner's access back, so that the temporary folder can be removed with its
    // contents.
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/locked"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TstFileBrowser::backEntryWithoutItsFolder_data()
{
    QTest::addColumn<QString>("change"); // what happens to the listed folder

    QTest::newRow("folder deleted") << "delete";
    QTest::newRow("folder made unreadable") << "lock";
}

// The folder on show vanishes or closes after it was listed. Return on the back entry must still
// reach the parent, so finding the way up must not need to open the listed folder.
void TstFileBrowser::backEntryWithoutItsFolder()
{
    QFETCH(QString, change);
    if (change == QLatin1String("lock") && !obeyFileModes())
        QSKIP("this process reads every folder whatever its mode");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = canonical(tmp.path());
    QVERIFY(makeTree(root, {QStringLiteral("other/"), QStringLiteral("shown/deeper/"),
                            QStringLiteral("shown/x.mp3")}));
    const QString shown = root + QStringLiteral("/shown");

    auto fb = makeBrowser(root + QLatin1Char('/'));
    fb->setDir(shown);
    QCOMPARE(texts(*fb), (QStringList{QStringLiteral(".."), QStringLiteral("deeper"),
                                      QStringLiteral("x.mp3")}));
    if (change == QLatin1String("delete"))
        QVERIFY(QDir(shown).removeRecursively());
    else
        QVERIFY(QFile::setPermissions(shown, {}));

    fb->setCurrentItem(0);
    QTest::keyClick(fb.get(), Qt::Key_Return);
    QCOMPARE(fb->getFilePath(), root);
    // The parent lists shown as long as it exists, because reading the parent needs no access to
    // the sub-folder. After the deletion, other is the one folder left.
    const QStringList parent =
        change == QLatin1String("delete")
            ? QStringList{QStringLiteral(".."), QStringLiteral("other")}
            : QStringList{QStringLiteral(".."), QStringLiteral("other"), QStringLiteral("shown")};
    QCOMPARE(texts(*fb), parent);
    // The result is not checked, since in the delete row there is no folder left to change.
    QFile::setPermissions(shown, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// dType is handed over as the row gives it, not taken from a real directory read. This way the
// lookup for DT_UNKNOWN is exercised even on a file system that does report types.
void TstFileBrowser::entryKinds_data()
{
    QTest::addColumn<QByteArray>("name"); // in the fixture: a.mp3, sub/, and links to them
    QTest::addColumn<int>("dType");
    QTest::addColumn<int>("kind");

    const int folder = int(DirListing::Kind::Folder);
    const int file = int(DirListing::Kind::File);
    const int skip = int(DirListing::Kind::Skip);
    // Some file systems give no type in the listing: the entry is looked up.
    QTest::newRow("unknown type: a file") << QByteArray("a.mp3") << int(DT_UNKNOWN) << file;
    QTest::newRow("unknown type: a folder") << QByteArray("sub") << int(DT_UNKNOWN) << folder;
    QTest::newRow("unknown type: link to a folder")
        << QByteArray("to-sub") << int(DT_UNKNOWN) << folder;
    QTest::newRow("unknown type: link to a device")
        << QByteArray("to-null") << int(DT_UNKNOWN) << skip;
    QTest::newRow("unknown type: a pipe") << QByteArray("pipe") << int(DT_UNKNOWN) << skip;
    QTest::newRow("unknown type: gone") << QByteArray("missing") << int(DT_UNKNOWN) << skip;
    // Links are judged by their target: one to a folder counts as a folder, one to a file as a
    // file, and one to a device or to nothing is skipped.
    QTest::newRow("link to a folder") << QByteArray("to-sub") << int(DT_LNK) << folder;
    QTest::newRow("link to a file") << QByteArray("to-a.mp3") << int(DT_LNK) << file;
    QTest::newRow("link to a device") << QByteArray("to-null") << int(DT_LNK) << skip;
    QTest::newRow("broken link") << QByteArray("to-nothing") << int(DT_LNK) << skip;
    QTest::newRow("a pipe") << QByteArray("pipe") << int(DT_FIFO) << skip;
    QTest::newRow("a device") << QByteArray("null") << int(DT_CHR) << skip;
}

void TstFileBrowser::entryKinds()
{
    QFETCH(QByteArray, name);
    QFETCH(int, dType);
    QFETCH(int, kind);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeTree(tmp.path(), {QStringLiteral("a.mp3"), QStringLiteral("sub/")}));
    const QByteArray dir = QFile::encodeName(tmp.path());
    // A relative target is resolved from the folder that holds the link, so sub means the sub/
    // made above. symlink() does not require its target to exist, which is why the dangling
    // to-nothing can be made.
    QCOMPARE(::symlink("sub", (dir + "/to-sub").constData()), 0);
    QCOMPARE(::symlink("a.mp3", (dir + "/to-a.mp3").constData()), 0);
    QCOMPARE(::symlink("/dev/null", (dir + "/to-null").constData()), 0);
    QCOMPARE(::symlink("nothing", (dir + "/to-nothing").constData()), 0);
    QCOMPARE(::mkfifo((dir + "/pipe").constData(), 0600), 0);

    // kindOf() gets an open folder and a name inside it. The null row opens /dev instead, because
    // creating a device node would need privileges that a test run normally lacks.
    const int fd = ::open(name == "null" ? "/dev" : dir.constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    const auto got = DirListing::kindOf(fd, name.constData(), static_cast<unsigned char>(dType));
    ::close(fd);
    // Compared after the descriptor is closed, so a failure leaves nothing open.
    QCOMPARE(int(got), kind);
}

namespace {

// The name of neighbours' file that is not UTF-8, removed by hand: QTemporaryDir cannot.
const QByteArray OddName("/media/caf\xe9.mp3");

// The folders and files of the neighbours' rows, under root + "/media".
bool makeNeighboursFolder(const QByteArray &root)
{
    // makeTree() takes QStrings, and decoding the lone byte 0xE9 as UTF-8 would lose it, so the
    // oddly named file is created separately from its raw bytes. d.mp3 is a folder whose name fits
    // the patterns.
    if (!makeTree(QFile::decodeName(root) + QStringLiteral("/media"),
                  {QStringLiteral("Music/"), QStringLiteral("d.mp3/"), QStringLiteral("a.mp3"),
                   QStringLiteral("B.mp3"), QStringLiteral("v.avi"), QStringLiteral("notes.txt")}))
        return false;
    // A file system that insists on UTF-8 names refuses this one; the function then returns false
    // and the caller's check fails at the setup.
    const int fd = ::open((root + OddName).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// The order is by code unit: B 0x42, a 0x61, c 0x63, v 0x76. An empty previous or next means that
// there is no file on that side.
void TstFileBrowser::neighbours_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QByteArray>("folder"); // under the fixture
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("next");

    // The list's files: B.mp3, a.mp3, caf\xe9.mp3, v.avi (the folders d.mp3 and Music before).
    const QByteArray media("/media");
    QTest::newRow("first file: a next only") << DefaultFilter << media << QByteArray("B.mp3")
                                             << true << QByteArray() << QByteArray("a.mp3");
    QTest::newRow("in the middle, in list order")
        << DefaultFilter << media << QByteArray("a.mp3") << true << QByteArray("B.mp3")
        << QByteArray("caf\xe9.mp3");
    // d.mp3 would sort between caf\xe9.mp3 and v.avi if it counted as a file; next is v.avi
    // because d.mp3 is a folder.
    QTest::newRow("bytes kept, a folder named like a file passed over")
        << DefaultFilter << media << QByteArray("caf\xe9.mp3") << true << QByteArray("a.mp3")
        << QByteArray("v.avi");
    QTest::newRow("last file: a previous only")
        << DefaultFilter << media << QByteArray("v.avi") << true << QByteArray("caf\xe9.mp3")
        << QByteArray();
    QTest::newRow("the only file the patterns leave")
        << QStringLiteral("*.avi") << media << QByteArray("v.avi") << true << QByteArray()
        << QByteArray();
    // The slash changes nothing: the neighbours equal those of a.mp3 in the row without it.
    QTest::newRow("folder given with a trailing slash")
        << DefaultFilter << QByteArray("/media/") << QByteArray("a.mp3") << true
        << QByteArray("B.mp3") << QByteArray("caf\xe9.mp3");
    // Not found, yet both sides are given: notes.txt would sort between caf\xe9.mp3 and v.avi, so
    // those are the files around its place.
    QTest::newRow("a file the list does not show")
        << DefaultFilter << media << QByteArray("notes.txt") << false << QByteArray("caf\xe9.mp3")
        << QByteArray("v.avi");
    // Without patterns the list has no files, so there are no neighbours even though a.mp3 exists.
    QTest::newRow("no patterns") << QString() << media << QByteArray("a.mp3") << false
                                 << QByteArray() << QByteArray();
    QTest::newRow("no such folder") << DefaultFilter << QByteArray("/gone") << QByteArray("a.mp3")
                                    << false << QByteArray() << QByteArray();
}

void TstFileBrowser::neighbours()
{
    QFETCH(QString, patterns);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(bool, found);
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, next);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray root = QFile::encodeName(tmp.path());
    QVERIFY(makeNeighboursFolder(root));

    // The result is kept and the odd file unlinked before the checks, so a failing check does not
    // leave a file that blocks the removal of the temporary folder.
    const DirListing::Neighbours got = DirListing::neighboursOf(root + folder, patterns, name);
    ::unlink((root + OddName).constData());
    QCOMPARE(got.found, found);
    QCOMPARE(got.previous, previous);
    QCOMPARE(got.next, next);
}

// The same neighbours from a search on a thread of its own, reported later on the caller's
// thread, so that a caller can connect after making the search.
void TstFileBrowser::neighboursFoundAside_data()
{
    // Same rows as the direct search, so both ways must give the same answers.
    neighbours_data();
}

void TstFileBrowser::neighboursFoundAside()
{
    QFETCH(QString, patterns);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(bool, found);
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, next);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray root = QFile::encodeName(tmp.path());
    QVERIFY(makeNeighboursFolder(root));

    NeighbourSearch search(root + folder, patterns, name);
    // Connected after the search was made, which is in time because the report waits for this
    // thread's event loop.
    QSignalSpy spy(&search, &NeighbourSearch::found);
    QVERIFY(spy.isValid());
    QThread *reportedOn = nullptr;
    connect(&search, &NeighbourSearch::found, this,
            [&reportedOn] { reportedOn = QThread::currentThread(); });
    // Holds however fast the search is, since this thread has processed no events since the search
    // was made.
    QVERIFY(!search.isDone());
    QCOMPARE(spy.count(), 0);
    // Runs the event loop for up to ten seconds until found arrives; false means that it did not.
    QVERIFY(spy.wait(10000));
    ::unlink((root + OddName).constData());
    QVERIFY(search.isDone());
    QCOMPARE(reportedOn, QThread::currentThread());
    QCOMPARE(search.neighbours().found, found);
    QCOMPARE(search.neighbours().previous, previous);
    QCOMPARE(search.neighbours().next, next);
}

enum class Act { Return, Click };

// Return acts on the current entry, a click on the one under the pointer. Both open folders and
// the back entry but differ for files: Return emits picked(), a click does nothing. An empty
// listed stands for the entries seen before acting.
void TstFileBrowser::acting_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("start");      // folder listed, under the fixture
    QTest::addColumn<QString>("entry");      // entry acted on
    QTest::addColumn<bool>("removeFirst");   // the entry's file or folder goes before acting
    QTest::addColumn<QString>("folder");     // folder listed afterwards
    QTest::addColumn<QStringList>("listed"); // its entries; empty: the list is unchanged
    QTest::addColumn<QString>("picked");     // path emitted with picked(), "" for none

    const QStringList media = {QStringLiteral(".."), QStringLiteral(".hidden"),
                               QStringLiteral("Music"), QStringLiteral("B.mp3"),
                               QStringLiteral("a.mp3")};
    const QStringList music = {QStringLiteral(".."), QStringLiteral("song.mp3")};
    const QStringList same;
    QTest::newRow("Return on the back entry lists the parent")
        << Act::Return << "media/Music"
        << ".." << false << "media" << media << "";
    QTest::newRow("Return on a folder lists it")
        << Act::Return << "media"
        << "Music" << false << "media/Music" << music << "";
    QTest::newRow("Return on a hidden folder lists it")
        << Act::Return << "media"
        << ".hidden" << false << "media/.hidden" << QStringList{QStringLiteral("..")} << "";
    QTest::newRow("Return on a file picks it")
        << Act::Return << "media"
        << "a.mp3" << false << "media" << same << "media/a.mp3";
    // Music is deleted from disk before the key press. The list keeps its stale entry and its
    // folder path, and nothing is picked.
    QTest::newRow("Return on an entry gone meanwhile does nothing")
        << Act::Return << "media"
        << "Music" << true << "media" << same << "";
    QTest::newRow("click on the back entry lists the parent")
        << Act::Click << "media/Music"
        << ".." << false << "media" << media << "";
    QTest::newRow("click on a folder lists it") << Act::Click << "media"
                                                << "Music" << false << "media/Music" << music << "";
    QTest::newRow("click on a file does nothing") << Act::Click << "media"
                                                  << "B.mp3" << false << "media" << same << "";
}

void TstFileBrowser::acting()
{
    QFETCH(Act, act);
    QFETCH(QString, start);
    QFETCH(QString, entry);
    QFETCH(bool, removeFirst);
    QFETCH(QString, folder);
    QFETCH(QStringList, listed);
    QFETCH(QString, picked);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = canonical(tmp.path());
    QVERIFY(makeTree(root + QStringLiteral("/media"), MixedFolder));
    // Adds a file to the Music folder that MixedFolder has just created, so that opening it gives
    // a list different from an empty folder's.
    QVERIFY(makeTree(root + QStringLiteral("/media/Music"), {QStringLiteral("song.mp3")}));

    auto fb = makeBrowser(root + QLatin1Char('/'));
    QSignalSpy pickedSpy(fb.get(), &FileBrowser::picked);
    QVERIFY(pickedSpy.isValid());
    fb->setDir(root + QLatin1Char('/') + start);
    QVERIFY(showAndWait(fb.get()));
    const QStringList before = texts(*fb);
    const int row = int(before.indexOf(entry));
    QVERIFY(row >= 0);
    if (removeFirst)
        QVERIFY(
            QDir(root + QLatin1Char('/') + start + QLatin1Char('/') + entry).removeRecursively());
    // Listing and showing emit no picked() by themselves, so the counts below belong to the act.
    QCOMPARE(pickedSpy.count(), 0);

    // Either way the list is cleared and refilled from inside its own signal.
    if (act == Act::Return) {
        fb->setCurrentItem(row);
        QTest::keyClick(fb.get(), Qt::Key_Return);
    } else {
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. An empty rectangle would mean that the row has no place on screen to
        // click.
        const QRect rect = fb->visualRect(fb->model()->index(row, 0));
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(fb->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QCOMPARE(fb->getFilePath(), root + QLatin1Char('/') + folder);
    QCOMPARE(texts(*fb), listed.isEmpty() ? before : listed);
    // A pick is reported once, with the full path, and getFileName() agrees with it.
    if (picked.isEmpty()) {
        QCOMPARE(pickedSpy.count(), 0);
    } else {
        QCOMPARE(pickedSpy.count(), 1);
        QCOMPARE(pickedSpy.at(0).at(0).toString(), root + QLatin1Char('/') + picked);
        QCOMPARE(fb->getFileName(), root + QLatin1Char('/') + picked);
    }
}

void TstFileBrowser::highlighting_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("isFile");

    QTest::newRow("file") << "B.mp3" << true;
    QTest::newRow("folder") << "Music" << false;
    QTest::newRow("back entry") << ".." << false;
}

// isFilePicked tells whether the new current entry is a file, and getFileName() follows: a full
// path for a file, empty for a folder or the back entry.
void TstFileBrowser::highlighting()
{
    QFETCH(QString, entry);
    QFETCH(bool, isFile);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = canonical(tmp.path());
    QVERIFY(makeTree(root, MixedFolder));
    auto fb = makeBrowser(root + QLatin1Char('/'));
    fb->setDir(root);
    QSignalSpy spy(fb.get(), &FileBrowser::isFilePicked);
    QVERIFY(spy.isValid());

    // Start from a highlighted file, so that a folder has a name to clear.
    fb->setCurrentItem(indexOf(*fb, QStringLiteral("a.mp3")));
    // setDir() made .hidden, row 1, current, so moving to a.mp3 is one change and one signal.
    // takeFirst() empties the spy for the next count.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toBool(), true);
    QCOMPARE(fb->getFileName(), root + QStringLiteral("/a.mp3"));

    // None of the rows names a.mp3, so this is a real change of the current entry.
    fb->setCurrentItem(indexOf(*fb, entry));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), isFile);
    QCOMPARE(fb->getFileName(), isFile ? root + QLatin1Char('/') + entry : QString());
}

// audio and video are written to a settings file, whose patterns then decide instead of the
// defaults. The expected icon is the audio one, the video one, or the general one when neither
// list names the ending.
void TstFileBrowser::iconName_data()
{
    QTest::addColumn<QString>("audio"); // null: no settings file
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");

    // A null string, not merely an empty one: iconName() asks isNull() to decide whether to write
    // a settings file.
    const QString none;
    QTest::newRow("default audio") << none << none << "track.mp3"
                                   << "fm_audio_small.g";
    QTest::newRow("default video") << none << none << "movie.avi"
                                   << "fm_vid_small.g";
    // TRACK.MP3 gets the icon of track.mp3: letter case is ignored here as in the filter.
    QTest::newRow("ending in capitals") << none << none << "TRACK.MP3"
                                        << "fm_audio_small.g";
    QTest::newRow("other ending") << none << none << "notes.txt"
                                  << "multimedia_small.g";
    // A single character is too short to hold a dot and an ending, so the general icon is due.
    QTest::newRow("name shorter than an ending") << none << none << "3"
                                                 << "multimedia_small.g";
    QTest::newRow("settings patterns") << "*.ogg *.flac"
                                       << "*.mkv"
                                       << "x.mkv"
                                       << "fm_vid_small.g";
    // clip.mp4 fits *.mp* as a wildcard, but the icon is chosen by the ending itself, and mp4 does
    // not occur in the patterns.
    QTest::newRow("ending only inside a wider pattern") << "*.mp*"
                                                        << "*.avi"
                                                        << "clip.mp4"
                                                        << "multimedia_small.g";
    // ogg stands in both lists, so the row fixes the precedence: audio wins over video.
    QTest::newRow("ending in both patterns is audio") << "*.ogg"
                                                      << "*.ogv *.ogg"
                                                      << "a.ogg"
                                                      << "fm_audio_small.g";
    // mp3 occurs in the patterns, but at their very start with nothing before it, and that does
    // not count as naming the ending.
    QTest::newRow("ending only at the start of the patterns") << "mp3 *.wav"
                                                              << "*.avi"
                                                              << "a.mp3"
                                                              << "multimedia_small.g";
}

void TstFileBrowser::iconName()
{
    QFETCH(QString, audio);
    QFETCH(QString, video);
    QFETCH(QString, name);
    QFETCH(QString, icon);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The settings file is written before the browser is built. arg(audio, video) fills both
    // places in one step, so a percent sign inside a pattern would not be taken for a place
    // marker.
    if (!audio.isNull()) {
        const QString ini =
            QStringLiteral("# test\n[Main]\nAudio = %1\nVideo = %2\n").arg(audio, video);
        QVERIFY(writeFile(tmp.path() + QStringLiteral("/Telvessa.ini"), ini.toUtf8()));
    }
    auto fb = makeBrowser(tmp.path() + QLatin1Char('/'));
    QCOMPARE(fb->getIconName(name), icon);
}

SELECTION_TEST_MAIN(TstFileBrowser)
#include "tst_filebrowser.moc"
