// SPDX-License-Identifier: GPL-2.0-or-later
// Language strings: the choice from the system language, loading, the list and the lookup.

#include "SelectionSupport.h"
#include "app/ZLng.h"
#include "core/ZConfig.h"
#include "handset/ZComboBox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace SelectionSupport;

namespace {

// Runs ZLng against language files written into temporary install roots, and once against the
// language files in the source tree. lngText() writes strings that name their own file and
// stringsOf() predicts them, so a loaded string shows which file it came from. MessageCapture
// collects the trace lines, which several tests compare word for word, so a changed trace text in
// ZLng breaks them. The path of the system settings file is shared by the whole process:
// autoLoad() redirects it and cleanup() puts it back after each run. The desktop locale is tested
// through a separate probe process.
const QString FixedSystemFile = QStringLiteral("/ezxlocal/download/appwrite/setup/ezx_system.cfg");

// A language file whose strings all name the file: "PLAY of de" and so on. keys limits the
// group Menu to those keys.
QByteArray lngText(const QString &tag, const QString &display = QString(),
                   const QStringList &keys = {QStringLiteral("PLAY"), QStringLiteral("EXIT"),
                                              QStringLiteral("ABOUT"), QStringLiteral("MENU"),
                                              QStringLiteral("MAXCPU")})
{
    QByteArray text;
    // A null display leaves the group Info out altogether, which is how noinfo.lng gets no display
    // name. An empty but non-null one would still write the group, with an empty LNG entry.
    if (!display.isNull())
        text += "[Info]\nLNG = " + display.toUtf8() + "\n\n";
    text += "[Menu]\n";
    for (const QString &key : keys)
        text += (key + QStringLiteral(" = ") + key + QStringLiteral(" of ") + tag +
                 QStringLiteral("\n"))
                    .toUtf8();
    return text;
}

// The order has to match KeyTexts and stringsOf(): the lists are compared as wholes, and
// shippedLanguageFiles() pairs them by index.
QStringList strings(const ZLng &l)
{
    return {l.LNG_PLAY, l.LNG_EXIT, l.LNG_ABOUT, l.LNG_MENU, l.LNG_MAXCPU};
}

// What strings() gives after a load of lngText(tag) with its default keys: for "de" the list runs
// from "PLAY of de" to "MAXCPU of de".
QStringList stringsOf(const QString &tag)
{
    QStringList result;
    for (const char *key : {"PLAY", "EXIT", "ABOUT", "MENU", "MAXCPU"})
        result << QString::fromLatin1(key) + QStringLiteral(" of ") + tag;
    return result;
}

// The expected strings when nothing was found: a key that the file lacks loads as its own name, so
// a missing PLAY entry gives "PLAY".
const QStringList KeyTexts = {QStringLiteral("PLAY"), QStringLiteral("EXIT"),
                              QStringLiteral("ABOUT"), QStringLiteral("MENU"),
                              QStringLiteral("MAXCPU")};

// Loads into l, as the program does, a language file that holds file (no file when null).
bool loadFrom(const QByteArray &file, ZLng &l)
{
    // The folder is deleted on return while l.ProgDir still names it, so callers can read the
    // strings already loaded but cannot load again from there.
    QTemporaryDir tmp;
    const QString root = tmp.path() + QLatin1Char('/');
    // isNull() and not isEmpty(): an empty, non-null array would still create xx.lng, while a null
    // one makes the load below run without the file.
    if (!tmp.isValid() || (!file.isNull() && !writeFile(root + QStringLiteral("lng/xx.lng"), file)))
        return false;
    MessageCapture quiet;
    l.ProgDir = root;
    l.loadLngFile(QStringLiteral("xx.lng"), true);
    return true;
}

// Reads Linux's /proc. Listing the folder takes a descriptor of its own, which counts in the same
// way in each call, so only the difference between two results means something. QDir::System
// brings in descriptors that are pipes, sockets or devices.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The language folder of the list and lookup tests: display name by file name.
const QList<QPair<QString, QString>> ListFixture = {
    {QStringLiteral("en.lng"), QStringLiteral("English")},
    {QStringLiteral("de.lng"), QStringLiteral("Deutsch")},
    {QStringLiteral("x.lng.bak"), QStringLiteral("Backup")},
    {QStringLiteral("FR.LNG"), QStringLiteral("Français")},
    {QStringLiteral("noinfo.lng"), QString()},
    {QStringLiteral("dup1.lng"), QStringLiteral("Twin")},
    {QStringLiteral("dup2.lng"), QStringLiteral("Twin")},
    {QStringLiteral("readme.txt"), QStringLiteral("Readme")},
};

} // namespace

// QtTest runs the private slots in the order of declaration and finds a data slot by name, so
// desktopLanguage_data() may stand between the two menuSoftKeyTexts slots. Each data row is a run
// of its own, with cleanup() after it.
class TstLng final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void autoLoad_data();
    void autoLoad();
    void loadReplacesAllStrings_data();
    void loadReplacesAllStrings();
    void languageList_data();
    void languageList();
    void fileNameLookup_data();
    void fileNameLookup();
    void folderNotOpenable_data();
    void folderNotOpenable();
    void scansCloseTheFolder();
    void shippedLanguageFiles();
    void menuSoftKeyTexts_data();
    void desktopLanguage_data();
    void desktopLanguage();
    void menuSoftKeyTexts();
    void aboutTexts_data();
    void aboutTexts();

private:
    // Writes ListFixture under a new install root and returns the root.
    QString makeListFixture(QTemporaryDir &tmp);
};

void TstLng::initTestCase()
{
    // The program reads the handset's own file; only these tests move it.
    QCOMPARE(ZLng::systemConfigPath(), FixedSystemFile);
}

void TstLng::cleanup()
{
    // A null path brings the built-in one back, so that a row which redirected it cannot affect
    // the next test.
    ZLng::setSystemConfigPath(QString());
    QCOMPARE(ZLng::systemConfigPath(), FixedSystemFile);
    // The combo boxes of the tests have no parent and are therefore top-level widgets. One that
    // outlived its test would show up here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TstLng::autoLoad_data()
{
    QTest::addColumn<QByteArray>("system");  // system settings file; null: none
    QTest::addColumn<QStringList>("files");  // language files present, by code
    QTest::addColumn<QString>("loaded");     // code whose strings are loaded; null: key texts
    QTest::addColumn<QStringList>("traces"); // "@" stands for the install root

    const QByteArray group = "[SYS_SYSTEM_SET]\n";
    const QStringList enDe = {QStringLiteral("en"), QStringLiteral("de")};
    // The traces when the file of the code exists. With an install root that ends in a slash,
    // "@lng/de.lng" becomes the full path that is loaded.
    const auto chosen = [](const QString &code, const QString &file) {
        return QStringList{QStringLiteral("autoLoadLng: current system lng -") + code,
                           QStringLiteral("loadLngFile: fname->@lng/") + file,
                           QStringLiteral("loadLngFile: end")};
    };
    // The traces when it does not: the code as read comes first, then en.lng is loaded whatever
    // the code was. For an empty code the first line ends right after the dash.
    const auto fallback = [](const QString &code) {
        return QStringList{QStringLiteral("autoLoadLng: current system lng -") + code,
                           QStringLiteral("autoLoadLng: Not found. Load default lng."),
                           QStringLiteral("loadLngFile: fname->@lng/en.lng"),
                           QStringLiteral("loadLngFile: end")};
    };

    QTest::newRow("two characters")
        << group + "LanguageType = de\n"
        << enDe << "de" << chosen(QStringLiteral("de"), QStringLiteral("de.lng"));
    // Only "de" of "de_DE.UTF-8" is used, for the trace as well as for the file name de.lng.
    QTest::newRow("longer value: its first two characters")
        << group + "LanguageType = de_DE.UTF-8\n"
        << enDe << "de" << chosen(QStringLiteral("de"), QStringLiteral("de.lng"));
    QTest::newRow("another value with the same first two")
        << group + "LanguageType = deutsch\n"
        << enDe << "de" << chosen(QStringLiteral("de"), QStringLiteral("de.lng"));
    // A value shorter than two characters is taken as it is: "d" leads to d.lng.
    QTest::newRow("one character") << group + "LanguageType = d\n"
                                   << QStringList{QStringLiteral("en"), QStringLiteral("d")} << "d"
                                   << chosen(QStringLiteral("d"), QStringLiteral("d.lng"));
    QTest::newRow("one character without its file")
        << group + "LanguageType = d\n"
        << enDe << "en" << fallback(QStringLiteral("d"));
    QTest::newRow("empty value") << group + "LanguageType =\n"
                                 << enDe << "en" << fallback(QStringLiteral(""));
    // An empty code is no special case: it makes the file name ".lng", and en.lng is tried only
    // when that file is absent. The expected code is "" here, which is not null, so the strings
    // are those of the file and not the key texts.
    QTest::newRow("empty value and a file named .lng")
        << group + "LanguageType =\n"
        << QStringList{QStringLiteral("en"), QStringLiteral("")} << ""
        << chosen(QStringLiteral(""), QStringLiteral(".lng"));
    QTest::newRow("no LanguageType key") << group + "Language = de\n"
                                         << enDe << "en" << fallback(QStringLiteral(""));
    // This row writes its own group header, so the key is present but outside SYS_SYSTEM_SET and
    // counts as missing.
    QTest::newRow("LanguageType in another group") << QByteArray("[OTHER]\nLanguageType = de\n")
                                                   << enDe << "en" << fallback(QStringLiteral(""));
    QTest::newRow("no system settings file")
        << QByteArray() << enDe << "en" << fallback(QStringLiteral(""));
    QTest::newRow("no file for the language") << group + "LanguageType = xx\n"
                                              << enDe << "en" << fallback(QStringLiteral("xx"));
    // The traces are those of a normal fallback even though en.lng is missing too. Only the
    // strings show the difference, and the null code asks for the key texts.
    QTest::newRow("neither its file nor en.lng: key texts")
        << group + "LanguageType = xx\n"
        << QStringList{QStringLiteral("de")} << QString() << fallback(QStringLiteral("xx"));
}

void TstLng::autoLoad()
{
    QFETCH(QByteArray, system);
    QFETCH(QStringList, files);
    QFETCH(QString, loaded);
    QFETCH(QStringList, traces);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The install root is a subfolder, which keeps the system settings file outside it. Nothing
    // here creates inst/lng, so writeFile() has to.
    const QString root = tmp.path() + QStringLiteral("/inst/");
    // The angle brackets keep the tag visible for an empty code: the file ".lng" holds "PLAY of
    // <>".
    for (const QString &code : files)
        QVERIFY(writeFile(root + QStringLiteral("lng/") + code + QStringLiteral(".lng"),
                          lngText(QLatin1Char('<') + code + QLatin1Char('>'))));
    const QString systemFile = tmp.path() + QStringLiteral("/ezx_system.cfg");
    if (!system.isNull())
        QVERIFY(writeFile(systemFile, system));
    // Must come before autoLoadLng(). It is done even when the row has no settings file, since the
    // built-in path could otherwise name a real file on the machine.
    ZLng::setSystemConfigPath(systemFile);

    ZLng l;
    l.ProgDir = root;
    MessageCapture messages;
    l.autoLoadLng(true);

    // isNull() separates the row that expects key texts from the one whose code is empty.
    QCOMPARE(strings(l),
             loaded.isNull() ? KeyTexts : stringsOf(QLatin1Char('<') + loaded + QLatin1Char('>')));
    QCOMPARE(messages.lines(), traces.replaceInStrings(QStringLiteral("@"), root));
}

void TstLng::loadReplacesAllStrings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("complete file") << "other.lng" << stringsOf(QStringLiteral("other"));
    // The file holds only MENU and PLAY. EXIT must come out as "EXIT" and not as "EXIT of full",
    // the value left by the load before it.
    QTest::newRow("file lacking keys: their key texts")
        << "partial.lng"
        << QStringList{QStringLiteral("PLAY of partial"), QStringLiteral("EXIT"),
                       QStringLiteral("ABOUT"), QStringLiteral("MENU of partial"),
                       QStringLiteral("MAXCPU")};
    QTest::newRow("missing file: key texts") << "none.lng" << KeyTexts;
}

void TstLng::loadReplacesAllStrings()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QLatin1Char('/');
    QVERIFY(writeFile(root + QStringLiteral("lng/full.lng"), lngText(QStringLiteral("full"))));
    QVERIFY(writeFile(root + QStringLiteral("lng/other.lng"), lngText(QStringLiteral("other"))));
    QVERIFY(writeFile(root + QStringLiteral("lng/partial.lng"),
                      lngText(QStringLiteral("partial"), QString(),
                              {QStringLiteral("MENU"), QStringLiteral("PLAY")})));

    ZLng l;
    l.ProgDir = root;
    MessageCapture messages;
    // Fills all five strings first, so that any string the second load fails to replace would
    // still read "... of full".
    l.loadLngFile(QStringLiteral("full.lng"), false);
    QCOMPARE(strings(l), stringsOf(QStringLiteral("full")));

    // Drops the traces of the first load; the comparison below expects exactly the two lines of
    // the second.
    messages.clear();
    l.loadLngFile(file, false);
    QCOMPARE(strings(l), expected);
    // With false as the second argument the traced path has "/lng/" after ProgDir, and root
    // already ends in a slash, so the expected text holds two slashes in a row. With true, as in
    // autoLoad(), it has "lng/" alone.
    QCOMPARE(messages.lines(), (QStringList{QStringLiteral("loadLngFile: fname->") + root +
                                                QStringLiteral("/lng/") + file,
                                            QStringLiteral("loadLngFile: end")}));
}

// Returns a null string when a write fails, which the callers catch with isEmpty(). The files live
// as long as the caller's tmp, so tmp has to outlast every scan.
QString TstLng::makeListFixture(QTemporaryDir &tmp)
{
    const QString root = tmp.path() + QLatin1Char('/');
    for (const auto &[name, display] : ListFixture) {
        if (!writeFile(root + QStringLiteral("lng/") + name, lngText(name, display)))
            return QString();
    }
    return root;
}

void TstLng::languageList_data()
{
    QTest::addColumn<QString>("cur");
    QTest::addColumn<QString>("current"); // text of the current item afterwards

    QTest::newRow("cur names a listed file") << "de.lng"
                                             << "Deutsch";
    // ".lng" is looked for anywhere in the name, so "x.lng.bak" is listed as well.
    QTest::newRow("cur with .lng inside the name") << "x.lng.bak"
                                                   << "Backup";
    // The file exists, but the match is case-sensitive: "FR.LNG" does not contain ".lng", is not
    // listed and cannot become current.
    QTest::newRow("cur names a file not listed") << "FR.LNG"
                                                 << "kept";
    QTest::newRow("cur names no file") << "xx.lng"
                                       << "kept";
}

void TstLng::languageList()
{
    QFETCH(QString, cur);
    QFETCH(QString, current);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    ZLng l;
    l.ProgDir = makeListFixture(tmp);
    QVERIFY(!l.ProgDir.isEmpty());
    ZComboBox combo;
    // An item present beforehand shows that the list is added to the box and does not replace its
    // content.
    combo.insertItem(QStringLiteral("kept"));
    combo.setCurrentItem(0);

    MessageCapture messages;
    l.getLngList(&combo, cur);

    // Listed: every name with ".lng" in it, in folder order, ahead of what was there.
    const QStringList listed = {QStringLiteral("en.lng"),    QStringLiteral("de.lng"),
                                QStringLiteral("x.lng.bak"), QStringLiteral("noinfo.lng"),
                                QStringLiteral("dup1.lng"),  QStringLiteral("dup2.lng")};
    const QStringList lines = messages.lines();
    // One trace line for each listed file between an opening and a closing line: 6 + 2 = 8.
    QCOMPARE(lines.size(), listed.size() + 2);
    QCOMPARE(lines.first(), QStringLiteral("getLngList"));
    QCOMPARE(lines.last(), QStringLiteral("getLngList: end"));
    // Six files and the earlier item make seven, with "kept" pushed from index 0 to index 6.
    QCOMPARE(combo.count(), listed.size() + 1);
    QCOMPARE(combo.text(combo.count() - 1), QStringLiteral("kept"));
    QSet<QString> seen;
    // The folder order differs between file systems, so no fixed order is expected. Trace line i +
    // 1 tells which file was met as number i, and item i of the box must show the display name of
    // that file.
    for (int i = 0; i < listed.size(); ++i) {
        const QString line = lines.at(i + 1);
        QVERIFY2(line.startsWith(QStringLiteral("getLngList: LNG->")), qPrintable(line));
        const QString name = line.mid(int(qstrlen("getLngList: LNG->")));
        seen.insert(name);
        const auto entry = std::find_if(ListFixture.begin(), ListFixture.end(),
                                        [&name](const auto &e) { return e.first == name; });
        QVERIFY2(entry != ListFixture.end(), qPrintable(name));
        // A file without an LNG entry appears as "-".
        QCOMPARE(combo.text(i), entry->second.isNull() ? QStringLiteral("-") : entry->second);
    }
    // There are exactly six trace lines, so equal sets also mean that no file was listed twice.
    QCOMPARE(seen, QSet<QString>(listed.begin(), listed.end()));
    // Compared by text because the index moves: when cur is not listed, "kept" has to stay current
    // although six items now stand before it.
    QCOMPARE(combo.text(combo.currentItem()), current);
}

void TstLng::fileNameLookup_data()
{
    QTest::addColumn<QString>("lname");
    QTest::addColumn<QStringList>("found"); // acceptable results; empty: not found

    QTest::newRow("display name of a file") << "Deutsch" << QStringList{QStringLiteral("de.lng")};
    QTest::newRow("file with .lng inside the name")
        << "Backup" << QStringList{QStringLiteral("x.lng.bak")};
    // The "-" shown for a missing display name can be looked up like any other name, so the file
    // behind it is found.
    QTest::newRow("file without a display name is \"-\"")
        << "-" << QStringList{QStringLiteral("noinfo.lng")};
    // Which of the two comes first depends on the folder order, so either result is accepted;
    // fileNameLookup() then checks that the scan ended there.
    QTest::newRow("two files with one name: the first listed")
        << "Twin" << QStringList{QStringLiteral("dup1.lng"), QStringLiteral("dup2.lng")};
    QTest::newRow("name of a file with the extension in capitals") << "Français" << QStringList{};
    QTest::newRow("name of no file") << "Klingon" << QStringList{};
    QTest::newRow("case differs") << "deutsch" << QStringList{};
}

void TstLng::fileNameLookup()
{
    QFETCH(QString, lname);
    QFETCH(QStringList, found);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    ZLng l;
    l.ProgDir = makeListFixture(tmp);
    QVERIFY(!l.ProgDir.isEmpty());

    MessageCapture messages;
    const QString result = l.getLngFileName(lname);
    QStringList lines = messages.lines();

    // Guards takeFirst() and takeLast(), which need an opening and a closing line to remove.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.takeFirst(), QStringLiteral("getLngFileNam"));
    const QString last = lines.takeLast();
    QStringList scanned;
    for (const QString &line : std::as_const(lines)) {
        QVERIFY2(line.startsWith(QStringLiteral("getLngFileNam: LNG->")), qPrintable(line));
        scanned << line.mid(int(qstrlen("getLngFileNam: LNG->")));
    }
    if (found.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(last, QStringLiteral("getLngFileNam: end"));
        // Without a match the scan goes through the whole folder: en, de, x.lng.bak, noinfo, dup1
        // and dup2. FR.LNG and readme.txt are passed over without a trace.
        QCOMPARE(scanned.size(), 6); // every name with ".lng" in it
    } else {
        QVERIFY2(found.contains(result), qPrintable(result));
        // After a match the closing line carries the file name in place of "end".
        QCOMPARE(last, QStringLiteral("getLngFileNam: ") + result);
        // The scan stops at the first match: the other file of the same name is not reached.
        QCOMPARE(scanned.last(), result);
        // If dup2.lng is the result, it must have been traced once and dup1.lng not at all, and
        // the other way round.
        for (const QString &other : found)
            QCOMPARE(scanned.count(other), other == result ? 1 : 0);
    }
}

void TstLng::folderNotOpenable_data()
{
    QTest::addColumn<QString>("lngFolder"); // what stands at "lng": "", "file" or "locked"

    QTest::newRow("no language folder") << "";
    QTest::newRow("a file where the folder should be") << "file";
    QTest::newRow("folder of mode 000") << "locked";
}

void TstLng::folderNotOpenable()
{
    QFETCH(QString, lngFolder);
    // Run as root, the tests give up reading past file modes here: the rest of this test only
    // touches its own files.
    if (lngFolder == QLatin1String("locked") && !obeyFileModes())
        QSKIP("this process opens every folder whatever its mode");

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QLatin1Char('/');
    // Here "lng" itself is an ordinary file. Its content is a valid language file, yet it must not
    // be read as a list entry.
    if (lngFolder == QLatin1String("file"))
        QVERIFY(writeFile(root + QStringLiteral("lng"),
                          lngText(QStringLiteral("file"), QStringLiteral("File"))));
    // The file has to be written before the mode is taken away, since afterwards nothing can be
    // created in the folder. It also gives the lookup of "English" something it would find if the
    // folder did open.
    if (lngFolder == QLatin1String("locked")) {
        QVERIFY(writeFile(root + QStringLiteral("lng/en.lng"),
                          lngText(QStringLiteral("en"), QStringLiteral("English"))));
        QVERIFY(QFile::setPermissions(root + QStringLiteral("lng"), {}));
    }

    ZLng l;
    l.ProgDir = root;
    ZComboBox combo;
    combo.insertItem(QStringLiteral("kept"));
    MessageCapture messages;

    l.getLngList(&combo, QStringLiteral("en.lng"));
    // A folder that cannot be opened still gives the opening and closing lines, and the box keeps
    // its single item.
    QCOMPARE(messages.lines(), (QStringList{QStringLiteral("getLngList"),
                                            QStringLiteral("getLngList: Can't open dir"),
                                            QStringLiteral("getLngList: end")}));
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.text(0), QStringLiteral("kept"));

    messages.clear();
    // The lookup gives the same null result as for an unknown name. Both scans report the folder
    // with the same line, getLngList prefix included.
    QCOMPARE(l.getLngFileName(QStringLiteral("English")), QString());
    QCOMPARE(messages.lines(), (QStringList{QStringLiteral("getLngFileNam"),
                                            QStringLiteral("getLngList: Can't open dir"),
                                            QStringLiteral("getLngFileNam: end")}));

    // Gives the owner access again, without which QTemporaryDir could not remove the file inside.
    if (lngFolder == QLatin1String("locked"))
        QVERIFY(QFile::setPermissions(root + QStringLiteral("lng"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TstLng::scansCloseTheFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    ZLng l;
    l.ProgDir = makeListFixture(tmp);
    QVERIFY(!l.ProgDir.isEmpty());
    ZComboBox combo;
    MessageCapture quiet;

    // Taken once the fixture, the box and the capture exist, so that whatever they hold open
    // counts on both sides.
    const int before = openDescriptors();
    // Each round leaves a scan in three ways: early at a match, at the end without one, and after
    // a full listing. Over 20 rounds that is 60 scans, so even one way that kept the folder open
    // would add up to 20 descriptors.
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(l.getLngFileName(QStringLiteral("English")), QStringLiteral("en.lng"));
        QCOMPARE(l.getLngFileName(QStringLiteral("Klingon")), QString());
        l.getLngList(&combo, QString());
    }
    QCOMPARE(openDescriptors(), before);
}

void TstLng::shippedLanguageFiles()
{
    const QString root = QStringLiteral(TELVESSA_SOURCE_DIR "/data/");
    const QStringList files =
        QDir(root + QStringLiteral("lng")).entryList({QStringLiteral("*.lng")}, QDir::Files);
    // These seven have to be there. Further files are allowed and go through the same checks
    // below.
    for (const char *code : {"en", "de", "fr", "es", "it", "ru", "pt"})
        QVERIFY2(files.contains(QString::fromLatin1(code) + QStringLiteral(".lng")), code);

    MessageCapture quiet;
    for (const QString &file : files) {
        ZLng l;
        l.ProgDir = root;
        l.loadLngFile(file, true);
        const QStringList loaded = strings(l);
        // A missing entry loads as its key name, so a string equal to its key counts as
        // untranslated. This also rejects a translation that is spelled exactly like the key, such
        // as "MENU".
        for (int i = 0; i < KeyTexts.size(); ++i)
            QVERIFY2(!loaded.at(i).isEmpty() && loaded.at(i) != KeyTexts.at(i),
                     qPrintable(file + QLatin1Char(' ') + KeyTexts.at(i)));
        // Uses "-" as the default, the same text that the language list shows for a file without a
        // display name.
        const QString display =
            ZConfig(root + QStringLiteral("lng/") + file, false)
                .readEntry(QStringLiteral("Info"), QStringLiteral("LNG"), QStringLiteral("-"));
        QVERIFY2(display != QLatin1String("-"), qPrintable(file));
        // Read without a default: the English fallback must not hide a missing entry.
        ZConfig lng(root + QStringLiteral("lng/") + file, false);
        for (const char *key : {ZLng::KeySelect, ZLng::KeyCancel})
            QVERIFY2(!lng.readEntry(QStringLiteral("Menu"), QString::fromLatin1(key), QString())
                          .isEmpty(),
                     qPrintable(file + QLatin1Char(' ') + QLatin1String(key)));
        for (const char *key :
             {ZLng::KeyVersion, ZLng::KeySummary, ZLng::KeyLicence, ZLng::KeyPlayer})
            QVERIFY2(!lng.readEntry(QStringLiteral("About"), QString::fromLatin1(key), QString())
                          .isEmpty(),
                     qPrintable(file + QLatin1Char(' ') + QLatin1String(key)));
    }

    // The files are UTF-8 and come out decoded.
    ZLng ru;
    ru.ProgDir = root;
    ru.loadLngFile(QStringLiteral("ru.lng"), true);
    QCOMPARE(ru.LNG_PLAY, QStringLiteral("Воспроизвести"));
}

void TstLng::menuSoftKeyTexts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("cancel");

    // Ends inside the group Menu, so lines appended to it belong to that group until a new header
    // follows.
    const QByteArray older = lngText(QStringLiteral("old"));
    QTest::newRow("both keys") << older + "SELECT = Wählen\nCANCEL = Zurück\n"
                               << "Wählen"
                               << "Zurück";
    QTest::newRow("older file without them: English") << older << "Select"
                                                      << "Cancel";
    // Each key falls back on its own: CANCEL comes from the file while SELECT stays English.
    QTest::newRow("one of them") << older + "CANCEL = Zurück\n"
                                 << "Select"
                                 << "Zurück";
    QTest::newRow("in another group: English") << older + "[Info]\nSELECT = Wählen\n"
                                               << "Select"
                                               << "Cancel";
    // The null array makes loadFrom() write no file. Unlike PLAY and the other older strings,
    // these two then give English words and not their key names.
    QTest::newRow("no file: English") << QByteArray() << "Select"
                                      << "Cancel";
}

void TstLng::menuSoftKeyTexts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, select);
    QFETCH(QString, cancel);

    ZLng l;
    QVERIFY(loadFrom(file, l));
    QCOMPARE(l.LNG_SELECT, select);
    QCOMPARE(l.LNG_CANCEL, cancel);
}

void TstLng::desktopLanguage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("systemLanguage"); // null: no system settings file
    QTest::addColumn<QString>("play");

    const QString desktop = QStringLiteral("desktop");
    const QByteArray none;
    QTest::newRow("LANG de_DE.UTF-8")
        << desktop << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << none << "Abspielen";
    QTest::newRow("LANGUAGE ru before LANG")
        << desktop << QStringList{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LANGUAGE=ru")}
        << none << "Воспроизвести";
    QTest::newRow("LANG pt_BR") << desktop << QStringList{QStringLiteral("LANG=pt_BR.UTF-8")}
                                << none << "Reproduzir";
    QTest::newRow("LC_ALL over LANG")
        << desktop
        << QStringList{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_ALL=fr_FR.UTF-8")}
        << none << "Lire";
    QTest::newRow("LANG C: en.lng")
        << desktop << QStringList{QStringLiteral("LANG=C")} << none << "Play";
    QTest::newRow("LANG zz: en.lng")
        << desktop << QStringList{QStringLiteral("LANG=zz_ZZ.UTF-8")} << none << "Play";
    QTest::newRow("system file wins over LANG")
        << desktop << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << QByteArray("it")
        << "Riproduci";
    // QByteArray("") is empty but not null, so the settings file is written with an empty
    // LanguageType. Its presence alone shuts out LANG, and the empty code ends at en.lng.
    QTest::newRow("system file without a language wins too")
        << desktop << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << QByteArray("") << "Play";
    // The same environment as the first row, but in this mode the locale is not consulted; without
    // a settings file en.lng is left.
    QTest::newRow("handset mode ignores LANG")
        << "handset" << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << none << "Play";
}

void TstLng::desktopLanguage()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, systemLanguage);
    QFETCH(QString, play);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString systemFile = tmp.filePath(QStringLiteral("ezx_system.cfg"));
    if (!systemLanguage.isNull())
        QVERIFY(writeFile(systemFile, "[SYS_SYSTEM_SET]\nLanguageType = " + systemLanguage + "\n"));

    // The locale comes from the environment a process starts with: one process per row.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Clears what the test run itself inherited. An LC_ALL from the caller's shell, for example,
    // would override the LANG of a row.
    for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    QProcess probe;
    probe.setProcessEnvironment(env);
    // The probe gets the mode, the install root with its closing slash, and the settings path,
    // which is passed even when no such file was written.
    probe.start(QStringLiteral(LNG_PROBE),
                {mode, QStringLiteral(TELVESSA_SOURCE_DIR "/data/"), systemFile});
    // Also false when the probe could not be started, so a wrong LNG_PROBE path fails here.
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);
    // The whole output is compared, so the probe may print nothing but the string, not even a line
    // end.
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()), play);
}

void TstLng::aboutTexts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("texts");

    const QByteArray older = lngText(QStringLiteral("old"));
    // Taken from the constants of ZLng, so a reworded default needs no change here.
    const QStringList english{
        QString::fromUtf8(ZLng::DefaultVersion), QString::fromUtf8(ZLng::DefaultSummary),
        QString::fromUtf8(ZLng::DefaultLicence), QString::fromUtf8(ZLng::DefaultPlayer)};
    QTest::newRow("group About")
        << older + "[About]\nVERSION = Versione\nSUMMARY = Sommario\nLICENCE = Licenza\n"
                   "PLAYER = Lettore\n"
        << QStringList{QStringLiteral("Versione"), QStringLiteral("Sommario"),
                       QStringLiteral("Licenza"), QStringLiteral("Lettore")};
    QTest::newRow("older file without the group: English") << older << english;
    // VERSION is looked up in the group About only, so the entry in Menu has no effect on any of
    // the four texts.
    QTest::newRow("in group Menu: English") << older + "VERSION = Versione\n" << english;
    QTest::newRow("no file: English") << QByteArray() << english;
}

void TstLng::aboutTexts()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, texts);

    ZLng l;
    QVERIFY(loadFrom(file, l));
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas into further macro arguments.
    QCOMPARE((QStringList{l.LNG_VERSION, l.LNG_SUMMARY, l.LNG_LICENCE, l.LNG_PLAYER}), texts);
}

SELECTION_TEST_MAIN(TstLng)
#include "tst_lng.moc"
