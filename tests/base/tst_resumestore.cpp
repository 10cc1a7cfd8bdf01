// SPDX-License-Identifier: GPL-2.0-or-later
// The positions where files were stopped: which stops are kept, names of any bytes, the
// folder of the user's state, and state files that are damaged, foreign, huge or unwritable.
#include "base/ResumeStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Position = std::optional<double>;
Q_DECLARE_METATYPE(Position)

namespace {

// Counts the debug lines written while it lives.
class DebugLines final
{
public:
    DebugLines() : m_previous(qInstallMessageHandler(count)) { s_count = 0; }
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    DebugLines(const DebugLines &) = delete;
    DebugLines &operator=(const DebugLines &) = delete;

    int count() const { return s_count; }

private:
    static void count(QtMsgType type, const QMessageLogContext &, const QString &)
    {
        if (type == QtDebugMsg)
            ++s_count;
    }
    QtMessageHandler m_previous;
    inline static int s_count = 0;
};

QByteArray readAll(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QByteArray &path, const QByteArray &data)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// An environment variable set, or unset for a null value, while it lives.
class ScopedVariable final
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

const QByteArray Clip = "/media/clip.mkv";

} // namespace

class TestResumeStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void whichStopsAreKept_data();
    void whichStopsAreKept();
    void namesOfAnyBytes_data();
    void namesOfAnyBytes();
    void relativeNamesAreNotKept();
    void theLeastRecentlyStoppedGoesFirst();
    void twoStoresKeepEachOthersSaves();
    void forgettingAloneWritesNothing();
    void folderOfTheUsersState_data();
    void folderOfTheUsersState();
    void badStateFiles_data();
    void badStateFiles();
    void unwritableState_data();
    void unwritableState();

private:
    QByteArray folder() const { return QFile::encodeName(m_dir->path()) + "/state/telvessa"; }
    QByteArray file() const { return folder() + '/' + ResumeStore::FileName; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestResumeStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestResumeStore::whichStopsAreKept_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<Position>("length");
    QTest::addColumn<Position>("kept");

    QTest::newRow("part-way") << 20.0 << Position(100.0) << Position(20.0);
    QTest::newRow("within the first 10 s") << 9.9 << Position(100.0) << Position();
    QTest::newRow("at 10 s") << 10.0 << Position(100.0) << Position(10.0);
    QTest::newRow("just before the last 5 %") << 94.9 << Position(100.0) << Position(94.9);
    QTest::newRow("within the last 5 %") << 95.0 << Position(100.0) << Position();
    QTest::newRow("past the length") << 130.0 << Position(100.0) << Position();
    QTest::newRow("length unknown") << 5000.0 << Position() << Position(5000.0);
    QTest::newRow("length zero counts as unknown") << 30.0 << Position(0.0) << Position(30.0);
    QTest::newRow("no number") << qQNaN() << Position() << Position();
    QTest::newRow("infinite") << qInf() << Position() << Position();
}

// A stop is in force at once and after a save in the next run; a stop that is not kept
// forgets the position stored before.
void TestResumeStore::whichStopsAreKept()
{
    QFETCH(double, position);
    QFETCH(Position, length);
    QFETCH(Position, kept);

    ResumeStore earlier(folder());
    earlier.stopped(Clip, 42, std::nullopt);
    QVERIFY(earlier.save());
    // The user's state is private to the user, and the save leaves nothing else behind.
    struct stat info;
    for (const QByteArray &made : {folder().left(folder().lastIndexOf('/')), folder()}) {
        QCOMPARE(::stat(made.constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0700u);
    }
    QCOMPARE(::stat(file().constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0600u);
    QCOMPARE(QDir(QFile::decodeName(folder()))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QString::fromLatin1(ResumeStore::FileName)});

    ResumeStore store(folder());
    QCOMPARE(store.positionOf(Clip), Position(42.0));
    store.stopped(Clip, position, length);
    QCOMPARE(store.positionOf(Clip), kept);
    QVERIFY(store.save());
    QCOMPARE(ResumeStore(folder()).positionOf(Clip), kept);
}

void TestResumeStore::namesOfAnyBytes_data()
{
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("Latin-1") << QByteArray("/media/caf\xe9 cr\xe8me.mkv");
    QTest::newRow("not UTF-8 at all") << QByteArray("/media/\xff\xfe\x80.ogg");
    QTest::newRow("newline") << QByteArray("/media/two\nlines.mkv");
    QTest::newRow("carriage return and tab") << QByteArray("/media/a\r\tb.mkv");
    QTest::newRow("quotes") << QByteArray("/media/\"it's\".mkv");
    QTest::newRow("leading dash") << QByteArray("/media/-ss 99.mkv");
    QTest::newRow("percent and blanks") << QByteArray("/media/100%25 off  .mkv");
    QTest::newRow("UTF-8") << QByteArray("/media/\xe6\x97\xa5\xe6\x9c\xac.mkv");
}

// Every name comes back as the same bytes, and no other name finds its position; the file
// keeps one line per entry whatever the name holds.
void TestResumeStore::namesOfAnyBytes()
{
    QFETCH(QByteArray, path);

    ResumeStore store(folder());
    store.stopped(path, 61.5, 600.0);
    store.stopped(Clip, 30, 600.0);
    QVERIFY(store.save());

    const ResumeStore next(folder());
    QCOMPARE(next.positionOf(path), Position(61.5));
    QCOMPARE(next.positionOf(Clip), Position(30.0));
    // The name as text would be another name unless it is plain ASCII.
    const QByteArray asText = QString::fromLatin1(path).toUtf8();
    QCOMPARE(next.positionOf(asText), asText == path ? Position(61.5) : Position());
    QCOMPARE(readAll(file()).count('\n'), 3);
}

// A name that is no absolute path is not kept, and cannot spoil the file for the others.
void TestResumeStore::relativeNamesAreNotKept()
{
    ResumeStore store(folder());
    store.stopped(Clip, 30, std::nullopt);
    store.stopped("media/clip.mkv", 40, std::nullopt);
    QCOMPARE(store.positionOf("media/clip.mkv"), Position());
    QVERIFY(store.save());
    QCOMPARE(ResumeStore(folder()).positionOf(Clip), Position(30.0));
}

// 1,001 stops keep the last 1,000; stopping a file again makes it the most recent one.
void TestResumeStore::theLeastRecentlyStoppedGoesFirst()
{
    const auto name = [](int i) { return QByteArray("/media/") + QByteArray::number(i); };
    ResumeStore store(folder());
    for (int i = 0; i < ResumeStore::MaxEntries; ++i)
        store.stopped(name(i), 100 + i, std::nullopt);
    store.stopped(name(0), 50, std::nullopt);
    QVERIFY(store.save());

    ResumeStore next(folder());
    next.stopped(name(ResumeStore::MaxEntries), 70, std::nullopt);
    QCOMPARE(next.positionOf(name(1)), Position());
    QVERIFY(next.save());

    const ResumeStore last(folder());
    QCOMPARE(last.positionOf(name(1)), Position());
    QCOMPARE(last.positionOf(name(0)), Position(50.0));
    QCOMPARE(last.positionOf(name(2)), Position(102.0));
    QCOMPARE(last.positionOf(name(ResumeStore::MaxEntries)), Position(70.0));
    QCOMPARE(readAll(file()).count('\n'), ResumeStore::MaxEntries + 1);
}

// Two instances running at once: each save keeps what the other saved in between, and its
// own changes win for the files it stopped.
void TestResumeStore::twoStoresKeepEachOthersSaves()
{
    ResumeStore first(folder());
    ResumeStore second(folder());
    first.stopped("/a", 11, std::nullopt);
    first.stopped(Clip, 12, std::nullopt);
    QVERIFY(first.save());
    second.stopped("/b", 21, std::nullopt);
    second.playedToEnd(Clip);
    QVERIFY(second.save());
    first.stopped("/c", 13, std::nullopt);
    QVERIFY(first.save());

    const ResumeStore next(folder());
    QCOMPARE(next.positionOf("/a"), Position(11.0));
    QCOMPARE(next.positionOf("/b"), Position(21.0));
    QCOMPARE(next.positionOf("/c"), Position(13.0));
    QCOMPARE(next.positionOf(Clip), Position());
}

// A file played through from its start, or stopped early, and never kept: no folder and no
// file are made for it.
void TestResumeStore::forgettingAloneWritesNothing()
{
    ResumeStore store(folder());
    store.playedToEnd(Clip);
    store.stopped("/early", 3, 100);
    QVERIFY(store.save());
    QVERIFY(!QFileInfo::exists(QFile::decodeName(folder())));
}

void TestResumeStore::folderOfTheUsersState_data()
{
    QTest::addColumn<QByteArray>("state"); // null: unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("XDG_STATE_HOME absolute")
        << QByteArray("/st\xe9/x") << QByteArray("/home/u") << QByteArray("/st\xe9/x/telvessa");
    QTest::newRow("XDG_STATE_HOME relative") << QByteArray("st/x") << QByteArray("/home/u")
                                             << QByteArray("/home/u/.local/state/telvessa");
    QTest::newRow("XDG_STATE_HOME empty")
        << QByteArray("") << QByteArray("/home/u") << QByteArray("/home/u/.local/state/telvessa");
    QTest::newRow("XDG_STATE_HOME unset")
        << QByteArray() << QByteArray("/home/u") << QByteArray("/home/u/.local/state/telvessa");
    QTest::newRow("HOME unset") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("HOME relative") << QByteArray("st") << QByteArray("home/u") << QByteArray();
}

// Without a folder nothing is kept and nothing is written anywhere.
void TestResumeStore::folderOfTheUsersState()
{
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);

    const ScopedVariable stateVariable("XDG_STATE_HOME", state);
    const ScopedVariable homeVariable("HOME", home);
    QCOMPARE(ResumeStore::defaultFolder(), expected);
    if (!expected.isEmpty())
        return;

    QVERIFY(QDir::setCurrent(m_dir->path()));
    ResumeStore store(ResumeStore::defaultFolder());
    store.stopped(Clip, 30, std::nullopt);
    QCOMPARE(store.positionOf(Clip), Position());
    QVERIFY(!store.save());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestResumeStore::badStateFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray good = QByteArray(ResumeStore::Header) + "\n30.000 /media/clip.mkv\n";
    QTest::newRow("good, for comparison: no debug line") << QByteArray();
    QTest::newRow("foreign header") << QByteArray("# positions 1\n30.000 /media/clip.mkv\n");
    QTest::newRow("a later version") << QByteArray("telvessa-positions 2\n30 /media/clip.mkv\n");
    QTest::newRow("no header") << QByteArray("30.000 /media/clip.mkv\n");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("no position") << good + "/media/other.mkv\n";
    QTest::newRow("position no number") << good + "ten /media/other.mkv\n";
    QTest::newRow("position negative") << good + "-5 /media/other.mkv\n";
    QTest::newRow("position infinite") << good + "inf /media/other.mkv\n";
    QTest::newRow("raw blank in the name") << good + "12 /media/a b.mkv\n";
    QTest::newRow("escape cut short") << good + "12 /media/a%4\n";
    QTest::newRow("escape no hex") << good + "12 /media/a%zz\n";
    QTest::newRow("relative name") << good + "12 media/a.mkv\n";
    QTest::newRow("empty line") << good + "\n";
    QTest::newRow("last line cut") << good + "12 /media/a.mkv";
    QTest::newRow("binary") << good + QByteArray("\0\x01\xff\n", 4);
    // Good lines all through: only the size is wrong.
    QByteArray huge = good;
    const QByteArray line = "12.000 /" + QByteArray(4000, 'x') + '\n';
    while (huge.size() < 50 * 1024 * 1024)
        huge += line;
    QTest::newRow("50 MB") << huge + good.mid(good.indexOf('\n') + 1);
    QTest::newRow("a folder in its place") << QByteArray("folder");
    QTest::newRow("a dangling link in its place") << QByteArray("link");
    QTest::newRow("a named pipe in its place") << QByteArray("pipe");
}

// A bad file costs one debug line however often the store is asked; every file then plays
// from the start, and the save leaves a good file with only the new positions.
void TestResumeStore::badStateFiles()
{
    QFETCH(QByteArray, content);

    QVERIFY(QDir().mkpath(QFile::decodeName(folder())));
    if (content == "folder")
        QVERIFY(QDir().mkpath(QFile::decodeName(file())));
    else if (content == "link")
        QCOMPARE(::symlink("nowhere/positions", file().constData()), 0);
    else if (content == "pipe")
        QCOMPARE(::mkfifo(file().constData(), 0600), 0);
    else if (!content.isNull())
        QVERIFY(writeAll(file(), content));
    else
        QVERIFY(writeAll(file(), QByteArray(ResumeStore::Header) + "\n30.000 /media/clip.mkv\n"));
    const bool good = content.isNull();

    const DebugLines lines;
    ResumeStore store(folder());
    QCOMPARE(store.positionOf(Clip), good ? Position(30.0) : Position());
    store.stopped("/media/new.mkv", 40, std::nullopt);
    const bool saved = store.save();
    QCOMPARE(lines.count(), good ? 0 : 1);
    if (content == "folder") {
        QVERIFY(!saved);
        QVERIFY(QFileInfo(QFile::decodeName(file())).isDir());
        QCOMPARE(QDir(QFile::decodeName(folder())).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        return;
    }
    QVERIFY(saved);
    QCOMPARE(readAll(file()), QByteArray(ResumeStore::Header) +
                                  (good ? "\n30.000 /media/clip.mkv" : "") +
                                  "\n40.000 /media/new.mkv\n");
    QCOMPARE(ResumeStore(folder()).positionOf("/media/new.mkv"), Position(40.0));
}

void TestResumeStore::unwritableState_data()
{
    QTest::addColumn<QByteArray>("folder"); // "@" stands for the test's folder

    QTest::newRow("a file on its path") << QByteArray("@/plain/telvessa");
    QTest::newRow("a file at its name") << QByteArray("@/plain");
    // Not even root may make files here.
    QTest::newRow("a folder nobody writes into") << QByteArray("/proc");
}

// The state cannot be written: one debug line however often it is tried, nothing written, the
// positions of this run still in force.
void TestResumeStore::unwritableState()
{
    QFETCH(QByteArray, folder);

    const QByteArray base = QFile::encodeName(m_dir->path());
    folder.replace('@', base);
    QVERIFY(writeAll(base + "/plain", "not a folder"));
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);

    const DebugLines lines;
    ResumeStore store(folder);
    store.stopped(Clip, 30, std::nullopt);
    QVERIFY(!store.save());
    store.stopped(Clip, 40, std::nullopt);
    QVERIFY(!store.save());
    QCOMPARE(lines.count(), 1);
    QCOMPARE(store.positionOf(Clip), Position(40.0));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(readAll(base + "/plain"), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestResumeStore)
#include "tst_resumestore.moc"
