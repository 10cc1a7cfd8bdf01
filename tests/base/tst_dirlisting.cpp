// SPDX-License-Identifier: GPL-2.0-or-later
// The folder listing on its own: the order of names given as bytes, the ending patterns, and
// folders larger than one read of the folder or one sorting split.

#include "base/CodeUnitSort.h"
#include "base/DirListing.h"
#include "base/FolderReader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = QList<QByteArray>;

// A temporary folder of entries given as bytes: a name ending in "/" is a folder, any other an
// empty file. They are removed by their bytes, which QTemporaryDir cannot do for names that are
// not UTF-8.
class EntryFolder final
{
public:
    // An entry that can't be made leaves made false and, through the short circuit, stops the
    // making of those after it. The tests check made before they list the folder, so a file system
    // that refuses a name shows up as that and not as a wrong order.
    explicit EntryFolder(const Names &names) : path(QFile::encodeName(tmp.path())), entries(names)
    {
        made = tmp.isValid();
        for (const QByteArray &entry : entries)
            made = made && make(entry);
    }
    ~EntryFolder()
    {
        // Runs before tmp is destroyed, so the folder is empty by the time QTemporaryDir removes
        // it. It goes over all the names, made or not; a call for one that was never made just
        // fails, and the result is ignored.
        for (const QByteArray &entry : entries) {
            const QByteArray at = pathOf(entry);
            entry.endsWith('/') ? ::rmdir(at.constData()) : ::unlink(at.constData());
        }
    }
    EntryFolder(const EntryFolder &) = delete;
    EntryFolder &operator=(const EntryFolder &) = delete;

    // Has to stay declared before path: members are initialised in the order of their declaration,
    // and path is taken from tmp.
    QTemporaryDir tmp;
    const QByteArray path;
    bool made = false;

private:
    // A folder given twice fails here, as mkdir refuses a name that exists. A file given twice
    // does not, since open without O_EXCL opens it again, so the lists must hold each name once.
    bool make(const QByteArray &entry) const
    {
        const QByteArray at = pathOf(entry);
        if (entry.endsWith('/'))
            return ::mkdir(at.constData(), 0755) == 0;
        const int fd = ::open(at.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }
    QByteArray pathOf(const QByteArray &entry) const
    {
        // The closing slash only marks the kind and is cut off: "a/" becomes the folder "a" below
        // path.
        return path + '/' + (entry.endsWith('/') ? entry.chopped(1) : entry);
    }

    const Names entries;
};

// Gives the listing back in the notation of the entries, so that the two can be compared. Folders
// hold the indices below folderCount(): with two folders, indices 0 and 1 get their slash back.
Names listed(const DirListing &listing)
{
    Names names;
    for (int i = 0; i < listing.size(); ++i)
        names << listing.nameBytes(i) + (i < listing.folderCount() ? "/" : "");
    return names;
}

// The order the listing promises, by the plain comparison: folders first, each group sorted.
Names expectedOrder(Names entries)
{
    // The closing slash of a folder takes part in the comparison. It is lower than every other
    // byte in the folder names used here, so a name still comes before its longer forms, as "x/"
    // before "xa/".
    std::sort(entries.begin(), entries.end(), [](const QByteArray &a, const QByteArray &b) {
        const bool aFolder = a.endsWith('/');
        const bool bFolder = b.endsWith('/');
        // Just one of the two is a folder here, and it goes first whatever the names are.
        if (aFolder != bFolder)
            return aFolder;
        return codeUnitLess(a.constData(), b.constData());
    });
    return entries;
}

// Thousands of names that differ in every byte position, with runs that agree in eight or
// sixteen bytes and letters, UTF-8 and stray bytes among them; one in four a folder.
Names alikeNames()
{
    // Thirteen pieces in three places give 2197 combinations; those with an empty piece repeat one
    // another and are sorted out below.
    static const char *const pieces[] = {"",   "a",        "A",       "_",        "abcdefgh",
                                         "Zz", "\xc3\xa9", "\xff",    "\xee\x80", "\xf0\x9f",
                                         "0",  "01234567", "\x80\x80"};
    constexpr int Pieces = sizeof pieces / sizeof *pieces;
    Names mixed;
    for (int i = 0; i < Pieces; ++i) {
        for (int j = 0; j < Pieces; ++j) {
            for (int k = 0; k < Pieces; ++k) {
                // The leading "x" keeps the name from being empty when all three pieces are, as in
                // the first round, which gives the folder "x/".
                const QByteArray name = QByteArray("x") + pieces[i] + pieces[j] + pieces[k];
                const QByteArray entry = (i + j + k) % 4 ? name : name + '/';
                // "xa" comes up three times, with the "a" in any of the three places. Both forms
                // are looked for because a directory can't hold a file and a folder of the same
                // name.
                if (!mixed.contains(name) && !mixed.contains(name + '/'))
                    mixed << entry;
            }
        }
    }
    return mixed;
}

} // namespace

// order and largeFolder go through real folders on disk, sortSplits gives the sort a block in
// memory, and patterns asks the matcher alone.
class TstDirListing final : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void largeFolder_data();
    void largeFolder();
    void sortSplits_data();
    void sortSplits();
    void patterns_data();
    void patterns();
};

void TstDirListing::order_data()
{
    QTest::addColumn<Names>("entries");
    QTest::addColumn<Names>("expected");

    // 'B' is 0x42, '_' 0x5F and 'b' 0x62, so a sort that ignores case would fail here.
    QTest::newRow("upper case, then the underscore, then lower case")
        << Names{"b", "_", "B", "a/", "A/"} << Names{"A/", "a/", "B", "_", "b"};
    // Only the ninth byte decides between the four longer names: none at all comes first, then 'B'
    // (0x42), 'a' (0x61) and 'b' (0x62).
    QTest::newRow("names alike in their first eight bytes")
        << Names{"abcdefghb", "abcdefgh", "abcdefghB", "abcdefgha", "abcdefg"}
        << Names{"abcdefg", "abcdefgh", "abcdefghB", "abcdefgha", "abcdefghb"};
    // The longest name goes on with '0' (0x30) after its sixteenth byte, so it belongs before the
    // ones that go on with 'Z' and 'z', though they are shorter.
    QTest::newRow("names alike in their first sixteen bytes")
        << Names{"0123456789abcdefz", "0123456789abcdef", "0123456789abcdeF", "0123456789abcdefZ",
                 "0123456789abcdef0123456789abcdef"}
        << Names{"0123456789abcdeF", "0123456789abcdef", "0123456789abcdef0123456789abcdef",
                 "0123456789abcdefZ", "0123456789abcdefz"};
    // At most 201 bytes, which stays below the usual limit of 255 for a file name.
    QTest::newRow("the same long beginning, told apart at its very end")
        << Names{QByteArray(200, 'x') + "b", QByteArray(200, 'x') + "a", QByteArray(200, 'x')}
        << Names{QByteArray(200, 'x'), QByteArray(200, 'x') + "a", QByteArray(200, 'x') + "b"};
    // UTF-16 puts U+E000..U+FFFF (lead bytes EE, EF) after the characters beyond U+FFFF
    // (lead bytes F0..F4); by UTF-8 bytes they would come before.
    QTest::newRow("UTF-8: code units, not code points")
        << Names{"\xef\xbf\xbd.mp3", "\xee\x80\x80.mp3", "\xf0\x9f\x98\x80.mp3", "\xc3\xa9.mp3",
                 "z.mp3"}
        << Names{"z.mp3", "\xc3\xa9.mp3", "\xf0\x9f\x98\x80.mp3", "\xee\x80\x80.mp3",
                 "\xef\xbf\xbd.mp3"};
    // In UTF-16 these go on with 00E9, D83D and E000, in that order.
    QTest::newRow("UTF-8 past the eighth byte of names alike before it")
        << Names{"abcdefgh\xee\x80\x80", "abcdefgh\xf0\x9f\x98\x80", "abcdefgh\xc3\xa9"}
        << Names{"abcdefgh\xc3\xa9", "abcdefgh\xf0\x9f\x98\x80", "abcdefgh\xee\x80\x80"};
    // A lead byte is ranked even when nothing follows it: a lone EE comes after FF, as it would in
    // a whole character. Folders still come first, so C3 and EF precede 80.
    QTest::newRow("bytes that are not UTF-8")
        << Names{"\xff", "\xee", "\xfe", "\x80", "\xf0", "\xef/", "\xc3/"}
        << Names{"\xc3/", "\xef/", "\x80", "\xf0", "\xfe", "\xff", "\xee"};
    // The literals are split because a hex escape takes in every hex digit after it: "\xff"
    // written together with "defg" would swallow the d, e and f.
    QTest::newRow("bytes that are not UTF-8 in the eight bytes of a key") << Names{"abc\xff"
                                                                                   "defg",
                                                                                   "abc\xee"
                                                                                   "defg",
                                                                                   "abc\x80"
                                                                                   "defg",
                                                                                   "abc"
                                                                                   "defg"}
                                                                          << Names{"abc"
                                                                                   "defg",
                                                                                   "abc\x80"
                                                                                   "defg",
                                                                                   "abc\xff"
                                                                                   "defg",
                                                                                   "abc\xee"
                                                                                   "defg"};
}

void TstDirListing::order()
{
    QFETCH(Names, entries);
    QFETCH(Names, expected);

    const EntryFolder folder(entries);
    QVERIFY(folder.made);

    DirListing listing;
    QCOMPARE(listing.list(folder.path, NamePatterns(QStringLiteral("*")), false),
             DirListing::Result::Listed);
    QCOMPARE(listed(listing), expected);
    // Ties expectedOrder to the orders written out by hand; largeFolder and sortSplits have
    // nothing else to compare with.
    QCOMPARE(expectedOrder(entries), expected);
}

void TstDirListing::largeFolder_data()
{
    QTest::addColumn<Names>("entries");

    // Long names: the folder takes several reads of the reader's buffer.
    Names longNames;
    std::size_t bytes = 0;
    // Grows the list until its records come to three times BatchBytes, so it follows that constant
    // when it changes.
    for (int i = 0; bytes < 3 * FolderReader::BatchBytes; ++i) {
        // The factor keeps the names apart and out of order: 7919 and 15838 follow each other
        // here, but as text "15838" comes first. Every third name begins with 'N' and sorts before
        // those with 'n'.
        const QByteArray name = QByteArray(180, i % 3 ? 'n' : 'N') + QByteArray::number(i * 7919);
        longNames << (i % 5 ? name : name + '/');
        // The least a directory record takes: the fields before the name, the name and its closing
        // zero. Records are padded for alignment, so the true total is no smaller.
        bytes += offsetof(dirent64, d_name) + std::size_t(name.size()) + 1;
    }
    QTest::newRow("more entries than one read takes") << longNames;

    QTest::newRow("thousands of names alike in their beginnings") << alikeNames();
}

void TstDirListing::largeFolder()
{
    QFETCH(Names, entries);

    const EntryFolder folder(entries);
    QVERIFY(folder.made);

    DirListing listing;
    QCOMPARE(listing.list(folder.path, NamePatterns(QStringLiteral("*")), false),
             DirListing::Result::Listed);
    // Compared first, so that lost or doubled entries show as a wrong count before the long lists
    // are compared.
    QCOMPARE(listing.size(), int(entries.size()));
    QCOMPARE(listed(listing), expectedOrder(entries));
}

void TstDirListing::sortSplits_data()
{
    // The room for the sort's second array, counted in items. It may change how the sort works but
    // not its result, so all rows expect the same order.
    QTest::addColumn<int>("scratchItems");

    QTest::newRow("every split through the second array") << int(CodeUnitSort::ScratchItems);
    QTest::newRow("large splits in place") << 100;
    QTest::newRow("every split in place") << 0;
}

// The sort on a block in memory, with no file system between: the splits in place only come to
// folders of tens of thousands of entries otherwise.
void TstDirListing::sortSplits()
{
    QFETCH(int, scratchItems);

    Names names;
    // The sort knows nothing of folders. Without the slashes expectedOrder takes all names for
    // files and sorts them as one group.
    for (const QByteArray &entry : alikeNames())
        names << (entry.endsWith('/') ? entry.chopped(1) : entry);
    QByteArray block;
    std::vector<SortKey> items;
    for (const QByteArray &name : names) {
        // An item finds its name by the offset in the block: "x" lies at 0 and takes two bytes
        // with its zero, so "xa" lies at 2 and the next name at 5. The key is filled in below.
        items.push_back({0, std::uint32_t(block.size())});
        block += name + '\0';
    }
    // Waits for the whole block: keyOf is given the number of bytes up to the block's end, and the
    // block may move in memory while names are still added.
    for (SortKey &item : items)
        item.key = CodeUnitSort::keyOf(block.constData() + item.at, block.size() - item.at);
    CodeUnitSort(block.constData(), std::size_t(block.size()), std::size_t(scratchItems))
        .sort(items.data(), items.size());

    Names sorted;
    // The names themselves have not moved; each is read from its offset up to its closing zero.
    for (const SortKey &item : items)
        sorted << QByteArray(block.constData() + item.at);
    QCOMPARE(sorted, expectedOrder(names));
}

void TstDirListing::patterns_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");

    const QString media = QStringLiteral("*.mp3 *.flac *.ts");
    QTest::newRow("ending in capitals") << media << QByteArray("TRACK.MP3") << true;
    QTest::newRow("pattern in capitals") << QStringLiteral("*.MP3") << QByteArray("a.mp3") << true;
    QTest::newRow("name shorter than eight bytes") << media << QByteArray("a.Ts") << true;
    QTest::newRow("name that is the ending") << media << QByteArray(".flac") << true;
    QTest::newRow("name shorter than the ending") << media << QByteArray("mp3") << false;
    QTest::newRow("ending not at the end") << media << QByteArray("a.mp3.txt") << false;
    // "lac" is the end of "flac", but the dot of the pattern has to match too.
    QTest::newRow("ending of another length") << media << QByteArray("a.lac") << false;
    QTest::newRow("non-ASCII before the ending") << media << QByteArray("\xc3\x9c.flac") << true;
    // B3 is '3' (0x33) with its top bit set, so a comparison that loses that bit would take this
    // name.
    QTest::newRow("not UTF-8 in the ending") << media << QByteArray("a.mp\xb3") << false;
    // Case folding is for A..Z only: '@' and '`', '[' and '{' differ by the same bit.
    QTest::newRow("no folding of the byte before A")
        << QStringLiteral("*.x`") << QByteArray("aaaaaaaa.x@") << false;
    QTest::newRow("no folding of the byte after Z")
        << QStringLiteral("*.x{") << QByteArray("aaaaaaaa.x[") << false;
    QTest::newRow("no folding of the byte after Z, short name")
        << QStringLiteral("*.x{") << QByteArray("a.x[") << false;
    QTest::newRow("an ending of eight bytes")
        << QStringLiteral("*.abcdefg") << QByteArray("x.ABCDEFG") << true;
    QTest::newRow("an ending of eight bytes, one byte off")
        << QStringLiteral("*.abcdefg") << QByteArray("x.bbcdefg") << false;
    // ".backup.mp3" has eleven bytes; the name in the next row has ten, one too few.
    QTest::newRow("an ending of more than eight bytes")
        << QStringLiteral("*.backup.mp3") << QByteArray("X.BACKUP.MP3") << true;
    QTest::newRow("an ending of more than eight bytes, name too short")
        << QStringLiteral("*.backup.mp3") << QByteArray("backup.mp3") << false;
    QTest::newRow("a star alone takes every name")
        << QStringLiteral("*") << QByteArray("x") << true;
    QStringList many;
    // Makes "*.e00" to "*.e39", so "x.E17" has its pattern and "x.e40" is just past the last one.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("*.e%1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("one of many endings of one length")
        << many.join(QLatin1Char(' ')) << QByteArray("x.E17") << true;
    QTest::newRow("none of many endings of one length")
        << many.join(QLatin1Char(' ')) << QByteArray("x.e40") << false;
    // None of the endings fits ".wav", so only the wildcard pattern can match, and it has to
    // ignore case as well.
    QTest::newRow("a wildcard beside the endings")
        << media + QStringLiteral(" take-?.*") << QByteArray("TAKE-1.wav") << true;
}

void TstDirListing::patterns()
{
    QFETCH(QString, patterns);
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);

    QCOMPARE(NamePatterns(patterns).matches(name.constData(), std::size_t(name.size())), matches);
}

QTEST_GUILESS_MAIN(TstDirListing)
#include "tst_dirlisting.moc"
