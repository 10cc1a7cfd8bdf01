// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ZConfig.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QVERIFY2 and QCOMPARE leave a function with a plain return, so a helper that uses them has to be
// void.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable or absent file gives a marker text, not empty bytes, so a check against an empty
// file, as in missingFile(), cannot pass on a file that is not there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The struct keyword is needed because the function stat() hides the type of the same name. The
// result starts zeroed and the return value of stat() is not looked at: for a path that does not
// exist, such as "plain/test.ini" below a regular file, st_mode stays 0, so the types before and
// after a failed flush still compare equal.
struct stat statOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Default handed to readEntry() to tell an entry that is not there from one with an empty value;
// it works because no test content holds this text as a value.
const QString Missing = QStringLiteral("<default>");

// While alive, no file of this process may grow past limit bytes: a write beyond it comes back
// short, or fails with EFBIG, as on a full disk. SIGXFSZ would kill the process instead.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit drops, so there is no moment in which a long write
    // could end the process. A limit above the hard limit makes setrlimit() fail, which shows in
    // isActive().
    explicit FileSizeLimit(rlim_t limit)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_old;
        // Lowers the soft limit and leaves rlim_max as it was: a process without privileges may
        // raise its soft limit again up to the hard one, but could not undo a lowered hard limit.
        lowered.rlim_cur = limit;
        m_ok = m_ok && m_oldHandler != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit goes back up while SIGXFSZ is still ignored, then the old handler returns. As a
    // destructor it also runs when a failed check returns early from the test, so later tests
    // write without the limit.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_ok = false;
};

} // namespace

// The tests drive ZConfig through real files: bytes are laid down, an object is built on the path,
// and the checks look at the entries it returns or at the exact bytes after flush(). Qt Test runs
// a slot once for each row of the slot with the same name plus _data.
class TstZConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void read_data();
    void read();
    void readBool_data();
    void readBool();

    void writeChangesOnlyItsLine_data();
    void writeChangesOnlyItsLine();
    void severalWritesAndFlushes();
    void writeSequence_data();
    void writeSequence();
    void refusedNames_data();
    void refusedNames();

    void missingFile();
    void unwritable_data();
    void unwritable();
    void replacedAtomically();
    void fullDisk_data();
    void fullDisk();
    void largeOrGarbage_data();
    void largeOrGarbage();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each of its data rows, so no row sees the files
// of another. The path is only named here, not created: a test that writes nothing first starts
// without the file.
void TstZConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("test.ini"));
}

void TstZConfig::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const QByteArray &content, const char *group,
                        const char *key, const QString &expected) {
        QTest::newRow(name) << content << QString::fromUtf8(group) << QString::fromUtf8(key)
                            << expected;
    };

    row("plain entry", "[Main]\nAudio = *.mp3\n", "Main", "Audio", QStringLiteral("*.mp3"));
    row("blanks and tabs around key and value", "[Main]\n \t Audio \t=\t  *.mp3 *.ogg \t \n",
        "Main", "Audio", QStringLiteral("*.mp3 *.ogg"));
    row("blanks inside the header", "[ Main ]\nk=v\n", "Main", "k", QStringLiteral("v"));
    row("key is case-sensitive", "[Main]\nAudio = a\n", "Main", "audio", Missing);
    row("group is case-sensitive", "[Main]\nAudio = a\n", "main", "Audio", Missing);
    row("missing group", "[Main]\nAudio = a\n", "Other", "Audio", Missing);
    row("empty value is empty, not the default", "[Main]\nAudio =\n", "Main", "Audio",
        QStringLiteral(""));
    row("line without = is ignored", "[Main]\nAudio\nk = v\n", "Main", "Audio", Missing);
    row("empty key is ignored", "[Main]\n = v\n", "Main", "", Missing);
    row("# comment is ignored", "[Main]\n# Audio = a\n", "Main", "Audio", Missing);
    row("; comment is ignored", "[Main]\n  ; Audio = a\n", "Main", "Audio", Missing);
    row("key before any group belongs to none", "Audio = a\n[Main]\n", "Main", "Audio", Missing);
    // The broken header closes [Main] without opening a group, so "Audio = b" belongs to nothing.
    // Were it skipped like a junk line, the second Audio would count for [Main] and, as the last
    // one, win with "b".
    row("unterminated header does not continue the group above",
        "[Main]\nAudio = a\n[Other\nAudio = b\n", "Main", "Audio", QStringLiteral("a"));
    row("unterminated header is no group", "[Other\nAudio = b\n", "Other", "Audio", Missing);
    row("CRLF value has no CR", "[Main]\r\nAudio = a b\r\n", "Main", "Audio",
        QStringLiteral("a b"));
    row("BOM skipped", "\xEF\xBB\xBF[Main]\nAudio = a\n", "Main", "Audio", QStringLiteral("a"));
    row("duplicate key: last wins", "[Main]\nk = 1\nk = 2\n", "Main", "k", QStringLiteral("2"));
    // The two [A] sections are read as one group: x from the first stays visible although the
    // second does not hold it, and in the next row the later k = 2 replaces k = 1.
    row("repeated group keeps keys of its first section", "[A]\nx = 1\n[B]\n[A]\ny = 2\n", "A", "x",
        QStringLiteral("1"));
    row("repeated group: later section wins", "[A]\nk = 1\n[B]\nk = 3\n[A]\nk = 2\n", "A", "k",
        QStringLiteral("2"));
    row("commas, quotes and % kept whole", "[Main]\nk = *.mp3, *.ogg \"x y\" 'z' 100% %1\n", "Main",
        "k", QStringLiteral("*.mp3, *.ogg \"x y\" 'z' 100% %1"));
    row("value containing =", "[Main]\nk = a=b = c\n", "Main", "k", QStringLiteral("a=b = c"));
    row("# after a value is part of it", "[Main]\nk = v # c\n", "Main", "k",
        QStringLiteral("v # c"));
    row("UTF-8 key and value", "[Menu]\nGröße = Übersicht ☺\n", "Menu", "Größe",
        QStringLiteral("Übersicht ☺"));
    row("last line without line end", "[Main]\nk = v", "Main", "k", QStringLiteral("v"));
}

void TstZConfig::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeFile(m_path, content);
    const ZConfig config(m_path);
    QCOMPARE(config.readEntry(group, key, Missing), expected);
}

void TstZConfig::readBool_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // Recognised spellings are read against the opposite default, so the default cannot hide them.
    const char *const yes[] = {"true", "TRUE", "True", "1", "yes", "YES", "on", "On"};
    for (const char *v : yes)
        QTest::addRow("%s is true", v) << QByteArray("k = ") + v << false << true;
    const char *const no[] = {"false", "FALSE", "0", "no", "No", "off", "OFF"};
    for (const char *v : no)
        QTest::addRow("%s is false", v) << QByteArray("k = ") + v << true << false;

    QTest::newRow("2 gives the default true") << QByteArray("k = 2") << true << true;
    QTest::newRow("2 gives the default false") << QByteArray("k = 2") << false << false;
    QTest::newRow("truthy gives the default") << QByteArray("k = truthy") << false << false;
    // With default false, "y" would turn true if a first letter were enough, so this row asks for
    // whole words.
    QTest::newRow("y gives the default") << QByteArray("k = y") << false << false;
    QTest::newRow("empty gives the default") << QByteArray("k =") << true << true;
    QTest::newRow("missing key gives the default") << QByteArray("other = false") << true << true;
}

void TstZConfig::readBool()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    writeFile(m_path, "[Main]\n" + line + "\n");
    const ZConfig config(m_path);
    QCOMPARE(config.readBoolEntry(QStringLiteral("Main"), QStringLiteral("k"), defaultValue),
             expected);
}

void TstZConfig::writeChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // a bool goes through writeEntry(bool)
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char *name, const QByteArray &content, const char *group,
                        const char *key, const QVariant &value, const char *readBack,
                        const QByteArray &expected) {
        QTest::newRow(name) << content << QString::fromUtf8(group) << QString::fromUtf8(key)
                            << value << QString::fromUtf8(readBack) << expected;
    };

    // The content puts traps around the one line to change: comments, a junk line, a value with
    // "#", odd blanks, and a maxCPU in [Other] as well. A writer that rebuilt the file from its
    // entries would lose several of them.
    const QByteArray commented = "# Settings of Telvessa.\n"
                                 "; another comment\n"
                                 "\n"
                                 "[Main]\n"
                                 "Audio = *.mp3 *.ogg, \"quoted\" 100%\n"
                                 "  maxCPU   =   true   \n"
                                 "junk line without equals\n"
                                 "Video = *.avi # not a comment\n"
                                 "\n"
                                 "[Other]\n"
                                 "maxCPU = true\n";
    QByteArray commentedAfter = commented;
    // The pattern includes the wide blanks, so it matches the line in [Main] and not "maxCPU =
    // true" in [Other]; the blanks on both sides of the value must survive the write.
    commentedAfter.replace("  maxCPU   =   true   \n", "  maxCPU   =   false   \n");
    row("commented file: only the written line changes", commented, "Main", "maxCPU", false,
        "false", commentedAfter);
    row("bool true spelt true", "[Main]\nmaxCPU = 0\n", "Main", "maxCPU", true, "true",
        "[Main]\nmaxCPU = true\n");
    row("key=value without blanks stays so", "[Main]\nmaxCPU=true\n", "Main", "maxCPU", false,
        "false", "[Main]\nmaxCPU=false\n");
    row("empty value gets a blank after =", "[Main]\nAudio =\nVideo = x\n", "Main", "Audio",
        QStringLiteral("*.mp3"), "*.mp3", "[Main]\nAudio = *.mp3\nVideo = x\n");
    row("header with blanks inside", "[ Main ]\nk = 1\n", "Main", "k", QStringLiteral("v"), "v",
        "[ Main ]\nk = v\n");
    row("CRLF kept, also on the added key", "[Main]\r\nAudio = a\r\n\r\n[Other]\r\nx = 1\r\n",
        "Main", "Video", QStringLiteral("v"), "v",
        "[Main]\r\nAudio = a\r\nVideo = v\r\n\r\n[Other]\r\nx = 1\r\n");
    row("BOM kept", "\xEF\xBB\xBF[Main]\nmaxCPU = true\n", "Main", "maxCPU", false, "false",
        "\xEF\xBB\xBF[Main]\nmaxCPU = false\n");
    // The place is after the last entry, not before the next header, so the comment about [Other]
    // stays next to the group it describes.
    row("missing key goes after the last entry of its group",
        "[Main]\nAudio = a\n# about Other\n\n[Other]\nx = 1\n", "Main", "Video",
        QStringLiteral("v"), "v",
        "[Main]\nAudio = a\nVideo = v\n# about Other\n\n[Other]\nx = 1\n");
    row("missing key in a group without entries", "[Main]\n[Other]\n", "Main", "k",
        QStringLiteral("v"), "v", "[Main]\nk = v\n[Other]\n");
    row("missing key after a last line without line end", "[Main]\nAudio = a", "Main", "Video",
        QStringLiteral("v"), "v", "[Main]\nAudio = a\nVideo = v\n");
    row("new group after a last line without line end", "[Main]\nAudio = a", "New", "k",
        QStringLiteral("v"), "v", "[Main]\nAudio = a\n\n[New]\nk = v\n");
    row("new group at the end", "[Main]\nAudio = a\n", "New", "k", QStringLiteral("v"), "v",
        "[Main]\nAudio = a\n\n[New]\nk = v\n");
    row("new group in an empty file", "", "New", "k", QStringLiteral("v"), "v", "[New]\nk = v\n");
    // Reading takes the last of two equal keys, so the write has to go to the second line;
    // changing the first would still read back as 2.
    row("duplicate key: the one in force changes", "[Main]\nk = 1\nk = 2\n", "Main", "k",
        QStringLiteral("v"), "v", "[Main]\nk = 1\nk = v\n");
    row("repeated group: new key goes to its last section", "[A]\nx = 1\n[B]\ny = 2\n[A]\nz = 3\n",
        "A", "w", QStringLiteral("v"), "v", "[A]\nx = 1\n[B]\ny = 2\n[A]\nz = 3\nw = v\n");
    row("key before any group is not the group's", "k = 1\n[Main]\n", "Main", "k",
        QStringLiteral("v"), "v", "k = 1\n[Main]\nk = v\n");
    // The k below "[Other" is in no group, so it is not the one to change; a new k is added after
    // x, the last entry [Main] really has, and above the broken header.
    row("key under a broken header is not the group above's", "[Main]\nx = 1\n[Other\nk = 1\n",
        "Main", "k", QStringLiteral("v"), "v", "[Main]\nx = 1\nk = v\n[Other\nk = 1\n");
    // Each line break character becomes one blank: "\n" gives one and "\r\n" gives two, hence "a b
    // c". Left in, the text after the break would be read as a line of its own.
    row("line break in a value becomes a blank", "[Main]\nk = 1\n", "Main", "k",
        QStringLiteral("a\nb\r\nc"), "a b  c", "[Main]\nk = a b  c\n");
    row("blanks around a value dropped", "[Main]\nk = 1\n", "Main", "k", QStringLiteral("  v w \t"),
        "v w", "[Main]\nk = v w\n");
    row("=, commas, quotes and % written whole", "[Main]\nk = 1\n", "Main", "k",
        QStringLiteral("a=b, \"c\" 100% %1"), "a=b, \"c\" 100% %1",
        "[Main]\nk = a=b, \"c\" 100% %1\n");
}

// Checks one write at four points: the value held in memory, the untouched file before flush(),
// the file's bytes after it, and a fresh object that parses those bytes again.
void TstZConfig::writeChangesOnlyItsLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, readBack);
    QFETCH(QByteArray, expected);

    writeFile(m_path, content);
    {
        ZConfig config(m_path);
        // The overload is picked by hand, because a bool turned into a string by the test would
        // bypass the spelling that writeEntry(bool) chooses.
        if (value.typeId() == QMetaType::Bool)
            config.writeEntry(group, key, value.toBool());
        else
            config.writeEntry(group, key, value.toString());
        QCOMPARE(config.readEntry(group, key), readBack);
        QCOMPARE(readFile(m_path), content); // nothing written before flush()
        QVERIFY(config.flush());
    }
    QCOMPARE(readFile(m_path), expected);
    QCOMPARE(ZConfig(m_path).readEntry(group, key), readBack);
}

// Mixed writes before one flush(): the second value of Audio replaces the first, and new groups
// stand in the order of their first write, so [New] precedes [Later] although its key two is
// written last.
void TstZConfig::severalWritesAndFlushes()
{
    writeFile(m_path, "# top\n[Main]\nAudio = a\nVideo = v\n\n[Other]\nx = 1\n");
    ZConfig config(m_path);
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("Audio"), QStringLiteral("first"));
    config.writeEntry(QStringLiteral("New"), QStringLiteral("one"), QStringLiteral("1"));
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), true);
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("Audio"), QStringLiteral("second"));
    config.writeEntry(QStringLiteral("Later"), QStringLiteral("k"), QStringLiteral("2"));
    config.writeEntry(QStringLiteral("New"), QStringLiteral("two"), QStringLiteral("2"));
    QVERIFY(config.flush());
    const QByteArray once = "# top\n[Main]\nAudio = second\nVideo = v\nmaxCPU = true\n\n"
                            "[Other]\nx = 1\n\n[New]\none = 1\ntwo = 2\n\n[Later]\nk = 2\n";
    QCOMPARE(readFile(m_path), once);

    // The same object goes on from what it wrote.
    config.writeEntry(QStringLiteral("New"), QStringLiteral("one"), QStringLiteral("uno"));
    config.writeEntry(QStringLiteral("Other"), QStringLiteral("y"), QStringLiteral("3"));
    QVERIFY(config.flush());
    QCOMPARE(readFile(m_path), QByteArray("# top\n[Main]\nAudio = second\nVideo = v\nmaxCPU = true"
                                          "\n\n[Other]\nx = 1\ny = 3\n\n[New]\none = uno\n"
                                          "two = 2\n\n[Later]\nk = 2\n"));
    QVERIFY(config.flush()); // nothing pending
}

void TstZConfig::writeSequence_data()
{
    // Each step is "group|key|value", or "flush".
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("expected");

    // The key exists only in memory after the first step, so emptying it gives "k =" as for a new
    // key, without the blank after the sign that "k = v" would have left.
    QTest::newRow("new key written twice: spelt as new with the last value")
        << QByteArray("[Main]\n")
        << QStringList{QStringLiteral("Main|k|v"), QStringLiteral("Main|k|")}
        << QByteArray("[Main]\nk =\n");
    QTest::newRow("key added above a new group that ends in a blank line: one blank line")
        << QByteArray("[A]\nx = 1\n\n")
        << QStringList{QStringLiteral("New|k|v"), QStringLiteral("A|y|2")}
        << QByteArray("[A]\nx = 1\ny = 2\n\n[New]\nk = v\n");
    QTest::newRow("key added where the file ends in no blank line: one blank line")
        << QByteArray("[A]\nx = 1\n# end\n")
        << QStringList{QStringLiteral("New|k|v"), QStringLiteral("A|y|2")}
        << QByteArray("[A]\nx = 1\ny = 2\n# end\n\n[New]\nk = v\n");
    // Null content means that writeSequence() creates no file, so flush() has to make it. z joins
    // [A] although [B] was added in between.
    QTest::newRow("two new groups in an empty file")
        << QByteArray()
        << QStringList{QStringLiteral("A|x|1"), QStringLiteral("B|y|2"), QStringLiteral("A|z|3")}
        << QByteArray("[A]\nx = 1\nz = 3\n\n[B]\ny = 2\n");
    // Emptying "k = 1  " leaves one blank before and two after the lost value, three together.
    // After the flush they count as blanks before the next value, which gives "k =   b".
    QTest::newRow("emptied value with blanks after it, written again after a flush")
        << QByteArray("[M]\nk = 1  \n")
        << QStringList{QStringLiteral("M|k|"), QStringLiteral("flush"), QStringLiteral("M|k|b")}
        << QByteArray("[M]\nk =   b\n");
    QTest::newRow("added key changed after a flush")
        << QByteArray("[M]\nx = 1")
        << QStringList{QStringLiteral("M|k|"), QStringLiteral("flush"), QStringLiteral("M|k|v"),
                       QStringLiteral("N|n|1")}
        << QByteArray("[M]\nx = 1\nk = v\n\n[N]\nn = 1\n");
    // The lone CR gets a line feed before k is added, so the first line now ends in CRLF. After
    // the flush the line end is judged from that, as a new object would do: j ends in CRLF while k
    // keeps its plain line feed.
    QTest::newRow("one line ending in CR: line ends as read again after a flush")
        << QByteArray("[M]\r")
        << QStringList{QStringLiteral("M|k|v"), QStringLiteral("flush"), QStringLiteral("M|j|w")}
        << QByteArray("[M]\r\nk = v\nj = w\r\n");
}

void TstZConfig::writeSequence()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, expected);

    if (!content.isNull())
        writeFile(m_path, content);
    ZConfig config(m_path);
    for (const QString &step : std::as_const(steps)) {
        // split() keeps empty parts, so "Main|k|" still has three and writes an empty value;
        // "flush" has one part and takes the other branch.
        const QStringList parts = step.split(QLatin1Char('|'));
        if (parts.size() == 3)
            config.writeEntry(parts[0], parts[1], parts[2]);
        else
            QVERIFY(config.flush());
    }
    QVERIFY(config.flush());
    QCOMPARE(readFile(m_path), expected);
}

// Written into a line as they stand, such names would be read back as something else: "a=b" as key
// a, "#k" as a comment, " k" as k, and "k\n[Evil]" would open a group of its own.
void TstZConfig::refusedNames_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");

    QTest::newRow("empty key") << "Main"
                               << "";
    QTest::newRow("key with =") << "Main"
                                << "a=b";
    QTest::newRow("key starting with #") << "Main"
                                         << "#k";
    QTest::newRow("key starting with ;") << "Main"
                                         << ";k";
    QTest::newRow("key starting with [") << "Main"
                                         << "[k]";
    QTest::newRow("key with a line break") << "Main"
                                           << "k\n[Evil]";
    QTest::newRow("key with a blank around it") << "Main"
                                                << " k";
    QTest::newRow("empty group") << ""
                                 << "k";
    QTest::newRow("group with ]") << "Ma]in"
                                  << "k";
    QTest::newRow("group with a line break") << "Main]\nx"
                                             << "k";
}

void TstZConfig::refusedNames()
{
    QFETCH(QString, group);
    QFETCH(QString, key);

    const QByteArray content = "[Main]\nk = 1\n";
    writeFile(m_path, content);
    ZConfig config(m_path);
    // An expected message that does not arrive fails the test, so this line also demands that the
    // refusal is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ZConfig: refused")));
    config.writeEntry(group, key, QStringLiteral("v"));
    QCOMPARE(config.readEntry(group, key, Missing), Missing);
    // A refused write leaves nothing pending: flush() succeeds and the file keeps its bytes.
    QVERIFY(config.flush());
    QCOMPARE(readFile(m_path), content);
}

void TstZConfig::missingFile()
{
    {
        ZConfig config(m_path);
        QCOMPARE(config.readEntry(QStringLiteral("Main"), QStringLiteral("k"), Missing), Missing);
        QVERIFY(config.flush());
        QVERIFY(!QFile::exists(m_path)); // nothing to write, nothing created
        config.writeEntry(QStringLiteral("Main"), QStringLiteral("k"), true);
        QVERIFY(config.flush());
    }
    QCOMPARE(readFile(m_path), QByteArray("[Main]\nk = true\n"));

    const QString created = m_dir->filePath(QStringLiteral("created.ini"));
    ZConfig config(created, true);
    QVERIFY(QFile::exists(created));
    QCOMPARE(readFile(created), QByteArray());
}

void TstZConfig::unwritable_data()
{
    // All run as root in CI, which ignores file modes, so each path must fail for root too.
    QTest::addColumn<QString>("path");

    // Renaming the new file over a folder fails with EISDIR.
    QTest::newRow("folder in its place") << "folder";
    // Would be replaced by a rename; it is never read (that could block), so never overwritten.
    QTest::newRow("named pipe in its place") << "fifo";
    // No file can be created beside it (ENOTDIR).
    QTest::newRow("parent is a regular file") << "plain/test.ini";
    // procfs refuses to create the temporary file next to it.
    QTest::newRow("read-only file in /proc") << "/proc/version";
}

void TstZConfig::unwritable()
{
    QFETCH(QString, path);

    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    writeFile(m_dir->filePath(QStringLiteral("plain")), "[Main]\nk = 1\n");
    path = QDir(m_dir->path()).absoluteFilePath(path);
    // True for /proc/version alone of the four rows. Content is read for a regular file and not
    // otherwise, since opening the named pipe for reading would block until a writer came.
    const bool regular = QFileInfo(path).isFile();
    const QByteArray before = regular ? readFile(path) : QByteArray();
    const mode_t type = statOf(path).st_mode & S_IFMT;

    ZConfig config(path);
    if (!regular)
        QCOMPARE(config.readEntry(QStringLiteral("Main"), QStringLiteral("k"), Missing), Missing);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ZConfig: ")));
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("k"), QStringLiteral("written"));
    QVERIFY(!config.flush());
    QCOMPARE(config.readEntry(QStringLiteral("Main"), QStringLiteral("k")),
             QStringLiteral("written"));
    QCOMPARE(statOf(path).st_mode & S_IFMT, type);
    if (regular)
        QCOMPARE(readFile(path), before);

    // Still pending: a later flush tries again and fails again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ZConfig: ")));
    QVERIFY(!config.flush());
    QCOMPARE(config.readEntry(QStringLiteral("Main"), QStringLiteral("k")),
             QStringLiteral("written"));
}

void TstZConfig::replacedAtomically()
{
    const QByteArray content = "[Main]\nmaxCPU = true\n";
    writeFile(m_path, content);
    QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = m_dir->filePath(QStringLiteral("link.ini"));
    // The link also keeps the old inode in use, so its number cannot be given to the new file and
    // the comparison of inodes is reliable.
    QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(link).constData()), 0);
    const ino_t before = statOf(m_path).st_ino;
    const QFile::Permissions permissions = QFile::permissions(m_path);

    ZConfig config(m_path);
    QVERIFY(config.flush());
    QCOMPARE(statOf(m_path).st_ino, before); // no changes, file left alone

    config.writeEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), false);
    QVERIFY(config.flush());
    // A file written in place would have changed under the hard link as well.
    QVERIFY(statOf(m_path).st_ino != before);
    QCOMPARE(readFile(link), content);
    QCOMPARE(readFile(m_path), QByteArray("[Main]\nmaxCPU = false\n"));
    QCOMPARE(QFile::permissions(m_path), permissions);
    // Hidden files are listed too, because a temporary file may have a name that starts with a
    // dot. entryList() sorts by name, so link.ini comes first.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList({QStringLiteral("link.ini"),
                                QStringLiteral("test.ini")})); // no temporary file left behind
}

void TstZConfig::fullDisk_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file yet
    QTest::addColumn<int>("limit");          // bytes any file may hold

    const QByteArray settings = "# my patterns\n[Main]\nAudio = *.mp3 *.ogg\nmaxCPU = true\n";
    QTest::newRow("room for part of the file") << settings << 20;
    QTest::newRow("room for no byte") << settings << 0;
    // The old file has 55 bytes, so the limit is 54. The new one needs 97: false is one byte
    // longer than true, and the line for Added takes 41. The write therefore runs out of room here
    // too.
    QTest::newRow("room for all but the last byte") << settings << int(settings.size()) - 1;
    QTest::newRow("no file yet, room for part of it") << QByteArray() << 5;

    // Large enough that a buffered writer holds part of it back until the commit.
    QByteArray big = "[Main]\nmaxCPU = true\n";
    // Each added line has 2 + 97 + 1 = 100 bytes, so the size grows from 21 to 21 + 2622 * 100 =
    // 262221 bytes, and the limit of this row is 131110.
    while (big.size() < 256 * 1024)
        big += "# " + QByteArray(97, 'x') + '\n';
    QTest::newRow("large file, room for half of it") << big << int(big.size() / 2);
}

void TstZConfig::fullDisk()
{
    QFETCH(QByteArray, content);
    QFETCH(int, limit);

    if (!content.isNull())
        writeFile(m_path, content);
    ZConfig config(m_path);
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("maxCPU"), false);
    config.writeEntry(QStringLiteral("Main"), QStringLiteral("Added"),
                      QStringLiteral("a value long enough to need room"));
    {
        // The limit covers the whole process, including output of the test itself, so the block
        // around it holds little more than the flush() and ends before the files are inspected.
        const FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.isActive());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^ZConfig: cannot write")));
        QVERIFY(!config.flush());
    }
    if (content.isNull())
        QVERIFY(!QFile::exists(m_path));
    else
        QCOMPARE(readFile(m_path), content);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
             content.isNull() ? 0 : 1); // no temporary file left behind
    QCOMPARE(config.readEntry(QStringLiteral("Main"), QStringLiteral("maxCPU")),
             QStringLiteral("false"));

    // With room again, the same object writes what it holds.
    QVERIFY(config.flush());
    const ZConfig reread(m_path);
    QCOMPARE(reread.readEntry(QStringLiteral("Main"), QStringLiteral("maxCPU")),
             QStringLiteral("false"));
    QCOMPARE(reread.readEntry(QStringLiteral("Main"), QStringLiteral("Added")),
             QStringLiteral("a value long enough to need room"));
}

void TstZConfig::largeOrGarbage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key"); // read from group "Big"
    QTest::addColumn<QString>("expected");

    constexpr int TenMb = 10 * 1024 * 1024;
    QByteArray lines;
    lines.reserve(TenMb + 64);
    lines += "[Big]\n";
    int last = 0;
    // last is counted up once more after the final line, hence last - 1 for its key and value.
    // Asking for the entry at the very end shows that nothing was cut off.
    for (; lines.size() < TenMb; ++last)
        lines += "key" + QByteArray::number(last) + " = value " + QByteArray::number(last) + '\n';
    const QString lastKey = QStringLiteral("key%1").arg(last - 1);
    QTest::newRow("10 MB of entries")
        << lines << lastKey << QStringLiteral("value %1").arg(last - 1);

    QByteArray random(TenMb, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. fillRange()
    // counts in quint32, hence TenMb / 4; TenMb is a multiple of 4, so no uninitialised byte
    // remains.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), TenMb / 4);
    QTest::newRow("10 MB of random bytes") << random << "k" << Missing;
    QTest::newRow("10 MB in one line") << QByteArray(TenMb, '=') << "k" << Missing;
    // The length is passed along because the text contains NUL bytes: as a plain C string it would
    // end after "[Big]", at 5 bytes. sizeof counts the closing NUL too, hence - 1.
    const char garbage[] = "[Big]\0\xff\xfe\nk\0 = \xc3\n\x01[\n";
    QTest::newRow("NUL bytes and bad UTF-8")
        << QByteArray(garbage, sizeof garbage - 1) << "k" << Missing;
}

// Whatever the file holds, a new group is appended and the bytes before it stay as they were, bad
// UTF-8 included; a writer that decoded and encoded the old content again would fail startsWith().
void TstZConfig::largeOrGarbage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeFile(m_path, content);
    ZConfig config(m_path);
    QCOMPARE(config.readEntry(QStringLiteral("Big"), key, Missing), expected);
    config.writeEntry(QStringLiteral("Telvessa"), QStringLiteral("k"), QStringLiteral("v"));
    QVERIFY(config.flush());
    const QByteArray after = readFile(m_path);
    QVERIFY(after.startsWith(content));
    QVERIFY(after.endsWith("[Telvessa]\nk = v\n"));
    QCOMPARE(ZConfig(m_path).readEntry(QStringLiteral("Telvessa"), QStringLiteral("k")),
             QStringLiteral("v"));
}

QTEST_GUILESS_MAIN(TstZConfig)
#include "tst_zconfig.moc"
