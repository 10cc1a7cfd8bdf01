// SPDX-License-Identifier: GPL-2.0-or-later
// The file browser on folders with awkward entries: every entry it lists must be one that can
// be opened and played, that is the folder path + "/" + the entry's name bytes names it; and
// walking folders must not leak descriptors.
//
// Run twice by CTest: under the C locale and under C.UTF-8. Qt 6 takes file names as UTF-8
// whatever the locale, so both runs must list the same.
#include "SelectionSupport.h"
#include "app/FileBrowser.h"
#include "handset/ZSettingItem.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SelectionSupport;

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Makes an entry from raw name bytes, which need not be UTF-8. kind: "file", "folder",
// "link:<target>" (a symbolic link) or "locked" (a folder of mode 000).
bool makeEntry(const QByteArray &folder, const QByteArray &name, const QByteArray &kind)
{
    const QByteArray path = folder + '/' + name;
    if (kind == "file") {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool written = fd >= 0 && ::write(fd, "data", 4) == 4;
        return fd >= 0 && ::close(fd) == 0 && written;
    }
    if (kind == "folder")
        return ::mkdir(path.constData(), 0755) == 0;
    if (kind == "locked")
        return ::mkdir(path.constData(), 0) == 0;
    if (kind.startsWith("link:"))
        return ::symlink(kind.mid(5).constData(), path.constData()) == 0;
    return false;
}

// Removes an entry by its raw name when it goes: QTemporaryDir walks folders by decoded
// names and cannot remove a name that is not UTF-8.
struct RawEntry
{
    QByteArray path;
    ~RawEntry()
    {
        if (::unlink(path.constData()) != 0)
            ::rmdir(path.constData());
    }
};

QByteArray realPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    const QByteArray result = resolved ? QByteArray(resolved) : QByteArray();
    std::free(resolved);
    return result;
}

enum class Listing { Listed, LeftOut };

} // namespace

Q_DECLARE_METATYPE(Listing)

class TestFaultsFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void listedEntriesCanBeOpened_data();
    void listedEntriesCanBeOpened();
    void folderChangesLeaveNoDescriptorOpen();

private:
    bool m_obeysModes = false;
};

void TestFaultsFolders::initTestCase()
{
    // As root the process would read folders of mode 000; these tests only touch their own
    // files, so they give that power up.
    m_obeysModes = obeyFileModes();
    // Every name below is made from bytes; the listing decodes them as Qt does.
    QCOMPARE(QFile::encodeName(QStringLiteral("M\u00fcsik")), QByteArray("M\xc3\xbcsik"));
    qInfo("locale: LANG=%s LC_ALL=%s", qgetenv("LANG").constData(), qgetenv("LC_ALL").constData());
}

void TestFaultsFolders::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFaultsFolders::listedEntriesCanBeOpened_data()
{
    QTest::addColumn<QByteArray>("name"); // raw bytes
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Listing>("listing");

    QTest::newRow("file with % in its name: listed")
        << QByteArray("100%_s%n.mp3") << "file" << Listing::Listed;
    QTest::newRow("file with a line feed in its name: listed")
        << QByteArray("line\nfeed.mp3") << "file" << Listing::Listed;
    // A name cannot hold "/", so no closing tags.
    QTest::newRow("file with markup in its name: listed as is")
        << QByteArray("<b>bold<br>&amp;.mp3") << "file" << Listing::Listed;
    QTest::newRow("file with a leading -: listed")
        << QByteArray("-vo null.mp3") << "file" << Listing::Listed;
    QTest::newRow("file with a UTF-8 name: listed")
        << QByteArray("M\xc3\xbcsik.mp3") << "file" << Listing::Listed;
    // Shown with replacement characters; the bytes stay the entry's own.
    QTest::newRow("file with bytes that are not UTF-8: listed")
        << QByteArray("caf\xe9.mp3") << "file" << Listing::Listed;
    QTest::newRow("folder with bytes that are not UTF-8: listed")
        << QByteArray("d\xe9mo") << "folder" << Listing::Listed;
    QTest::newRow("folder with a line feed in its name: listed")
        << QByteArray("new\nline") << "folder" << Listing::Listed;
    QTest::newRow("symbolic link loop: left out")
        << QByteArray("loop.mp3") << "link:loop.mp3" << Listing::LeftOut;
    QTest::newRow("link to nothing: left out")
        << QByteArray("gone.mp3") << "link:/nonexistent/gone.mp3" << Listing::LeftOut;
    QTest::newRow("folder link to nothing: left out")
        << QByteArray("gone") << "link:/nonexistent" << Listing::LeftOut;
    QTest::newRow("link to its own folder: listed, opens that folder")
        << QByteArray("again") << "link:." << Listing::Listed;
    QTest::newRow("link to a folder beside it: listed, opens that folder")
        << QByteArray("elsewhere") << "link:sub" << Listing::Listed;
    QTest::newRow("link to a file under a matching name: listed, picks through the link")
        << QByteArray("alias.mp3") << "link:plain.mp3" << Listing::Listed;
    // Not a folder, and nothing the player could play: at most once means not at all.
    QTest::newRow("link to a device under a matching name: left out")
        << QByteArray("zero.mp3") << "link:/dev/zero" << Listing::LeftOut;
    QTest::newRow("link to a device: left out")
        << QByteArray("tty") << "link:/dev/tty" << Listing::LeftOut;
    QTest::newRow("unreadable folder: listed, it exists")
        << QByteArray("locked") << "locked" << Listing::Listed;
}

void TestFaultsFolders::listedEntriesCanBeOpened()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, kind);
    QFETCH(Listing, listing);
    if (kind == QLatin1String("locked") && !m_obeysModes)
        QSKIP("this process reads every folder whatever its mode");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = QFileInfo(tmp.path()).canonicalFilePath();
    // The neighbours that must be listed whatever the odd entry does.
    QVERIFY(makeTree(folder, {QStringLiteral("plain.mp3"), QStringLiteral("sub/")}));
    const RawEntry entry{QFile::encodeName(folder) + '/' + name};
    QVERIFY(makeEntry(QFile::encodeName(folder), name, kind.toUtf8()));

    FileBrowser fb(QStringLiteral("*.mp3"), folder + QLatin1Char('/'), QStringLiteral("%I%M"),
                   nullptr, 0);
    fb.setDir(folder);
    QCOMPARE(fb.getFilePath(), folder);
    const QStringList listed = texts(fb);
    const bool neighbours =
        listed.contains(QStringLiteral("plain.mp3")) && listed.contains(QStringLiteral("sub"));
    QVERIFY2(neighbours, qPrintable(listed.join(QLatin1Char('|'))));
    QCOMPARE(listed.size(), int(QSet<QString>(listed.begin(), listed.end()).size()));

    // The odd entry as the folder shows it, whatever Qt made of its bytes.
    QStringList odd = listed;
    odd.removeAll(QStringLiteral(".."));
    odd.removeAll(QStringLiteral("plain.mp3"));
    odd.removeAll(QStringLiteral("sub"));
    if (listing == Listing::Listed)
        QCOMPARE(odd.size(), 1);
    else if (listing == Listing::LeftOut)
        QCOMPARE(odd, QStringList());
    for (int i = 0; i < fb.count(); ++i) {
        const QString text = fb.item(i)->getSubItemText(1, 0);
        const QByteArray path = fb.entryPathBytes(i);
        struct stat st;
        QVERIFY2(::stat(path.constData(), &st) == 0,
                 qPrintable(QStringLiteral("listed but not there: ") + text));
        if (text == QLatin1String(".."))
            continue;
        if (odd.contains(text))
            QCOMPARE(path, QFile::encodeName(folder) + '/' + name);
        else
            QCOMPARE(path, QFile::encodeName(folder + QLatin1Char('/') + text));

        // Opening it: a file is picked with that path, a folder is listed in its place. (An
        // unreadable folder shows the back entry alone: that is the browser's own test.)
        if (::access(path.constData(), R_OK) != 0)
            continue;
        QSignalSpy picked(&fb, &FileBrowser::picked);
        QVERIFY(picked.isValid());
        emit fb.selected(i);
        if (S_ISREG(st.st_mode)) {
            QCOMPARE(picked.count(), 1);
            QCOMPARE(picked.first().first().toString(), QFile::decodeName(path));
            QCOMPARE(fb.getFileNameBytes(), path);
        } else {
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(picked.count(), 0);
            QCOMPARE(fb.getFilePathBytes(), realPath(path));
            fb.setDir(folder);
        }
    }
}

void TestFaultsFolders::folderChangesLeaveNoDescriptorOpen()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QVERIFY(makeTree(tmp.path(), {QStringLiteral("a/one.mp3"), QStringLiteral("a/two.avi"),
                                  QStringLiteral("a/deeper/"), QStringLiteral("b/"),
                                  QStringLiteral("file.mp3")}));
    // A folder, one reached through "..", one missing, a file, and the fixture's own folder
    // last, which the 1,000th change lists.
    const QStringList targets = {tmp.path() + QStringLiteral("/a"),
                                 tmp.path() + QStringLiteral("/a/deeper/.."),
                                 tmp.path() + QStringLiteral("/missing"),
                                 tmp.path() + QStringLiteral("/file.mp3"), tmp.path()};
    FileBrowser fb(QStringLiteral("*.mp3 *.avi"), tmp.path() + QLatin1Char('/'),
                   QStringLiteral("%I%M"), nullptr, 0);
    // Icons and other first-use resources are loaded once, before counting.
    for (const QString &target : targets)
        fb.setDir(target);

    const int before = openDescriptors();
    for (int i = 0; i < 1000; ++i)
        fb.setDir(targets[i % targets.size()]);
    QCOMPARE(openDescriptors(), before);
    QCOMPARE(texts(fb), (QStringList{QStringLiteral(".."), QStringLiteral("a"), QStringLiteral("b"),
                                     QStringLiteral("file.mp3")}));
}

SELECTION_TEST_MAIN(TestFaultsFolders)

#include "tst_faults_folders.moc"
