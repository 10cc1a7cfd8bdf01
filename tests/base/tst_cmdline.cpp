// SPDX-License-Identifier: GPL-2.0-or-later
// The real korvani binary started with command lines of every kind, against the recording
// fake player: what the player is started with, and how a run ends.
//
// Each run ends by SIGTERM, which runs the same exit sequence as the quit key; keys pressed
// on a real window are the end-to-end tests' part.
#include "KorvaniRun.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Stands in for the word ADDRESS wherever a row uses it. The arguments typed and the arguments
// expected both go through expand, so the two sides hold the same text.
const QString address = QStringLiteral("http://localhost/stream");

QStringList expand(QStringList list, const KorvaniRun &run, const QString &file)
{
    for (QString &s : list) {
        // FILE goes first, so the path put in is itself searched for ADDRESS and ROOT afterwards.
        // With a null file, as in desktopPlayerStart, the word FILE would simply vanish, so no row
        // there may use it as an argument.
        s.replace(QLatin1String("FILE"), file);
        s.replace(QLatin1String("ADDRESS"), address);
        s.replace(QLatin1String("ROOT"), run.root());
    }
    return list;
}

// Arguments written as plain literals (UTF-8).
QStringList words(std::initializer_list<const char *> list)
{
    QStringList strings;
    for (const char *arg : list)
        strings << QString::fromUtf8(arg);
    return strings;
}

// Puts the two words that open each expected command line in front: the name the player is called
// by, argument 0, and its slave mode switch. Rows therefore spell out only what follows.
QStringList slave(const QStringList &rest)
{
    return QStringList{QStringLiteral("mplayer"), QStringLiteral("-slave")} + rest;
}

// Lets a row write slave({"FILE", "FILE"}). Braced plain literals bind to this overload because it
// needs no conversion to QString; fast + words(...) is already a QStringList and takes the other
// one.
QStringList slave(std::initializer_list<const char *> rest)
{
    return slave(words(rest));
}

// The two arguments that -f adds. They are expected straight behind -slave and before any media,
// in one piece.
const QStringList fast{QStringLiteral("-lavdopts"),
                       QStringLiteral("fast=1:lowres=1:skiploopfilter=nonkey")};

// The media of each player run, its own options left out.
QList<QStringList> desktopRuns(const KorvaniRun &run)
{
    QList<QStringList> runs;
    for (const QString &line : run.logLines()) {
        // Argument 0 opens a new list, so "ARG 0 mplayer", "ARG 1 -slave", "ARG 2 A", "ARG 0
        // mplayer" and so on come apart into one list per player, in the order they started.
        if (line.startsWith(QLatin1String("ARG 0 ")))
            runs.append(QStringList());
        // section from field 2 keeps everything behind the second space, so "ARG 2 a b.avi" gives
        // "a b.avi" whole. The log holds values escaped to keep each on one line, hence the
        // unescaping. The check for an empty list keeps last() from being called before any "ARG
        // 0" line was seen.
        if (line.startsWith(QLatin1String("ARG ")) && !runs.isEmpty())
            runs.last() << QString::fromUtf8(unescapeRecord(line.section(QLatin1Char(' '), 2)));
    }
    for (QStringList &args : runs)
        args = withoutDesktopOptions(args);
    return runs;
}

} // namespace

// Qt Test calls the private slots as tests in the order they are declared, and a slot called
// X_data fills the table from which X is run once per row. The class holds no state: each test
// body builds its own KorvaniRun, so one row leaves nothing behind for the next.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void playerStart_data();
    void playerStart();
    void desktopPlayerStart_data();
    void desktopPlayerStart();
    void desktopNameThatCannotBePlayed_data();
    void desktopNameThatCannotBePlayed();
    void autoOffTheHandset_data();
    void autoOffTheHandset();
    void desktopPlayerSettings_data();
    void desktopPlayerSettings();
    void nameThatIsNotUtf8();
    void startedThroughSearchPath();
    void closedStandardDescriptor_data();
    void closedStandardDescriptor();
    void usageErrors_data();
    void usageErrors();
    void withoutDisplay_data();
    void withoutDisplay();
    void fileChoiceRuns_data();
    void fileChoiceRuns();
    void playerThatCannotRun_data();
    void playerThatCannotRun();
    void terminationSignalsEndTheRun_data();
    void terminationSignalsEndTheRun();
    void clock_data();
    void clock();
    void clockFile_data();
    void clockFile();
    void audioDetection_data();
    void audioDetection();
};

// args is what is typed, playerArgs the whole argument list the player must get, and home the
// player's home folder. In handset mode a file taken from the command line is expected twice in a
// row, while an address is expected once.
void TestCommandLine::playerStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("playerArgs");
    QTest::addColumn<QString>("home");

    // The home folder expected when no -h is given. Homes are compared as plain text, so the slash
    // at the end counts; a folder given with -h is expected as typed, without one.
    const QString bin = QStringLiteral("ROOT/bin/");
    QTest::newRow("file") << words({"FILE"}) << slave({"FILE", "FILE"}) << bin;
    QTest::newRow("-f file") << words({"-f", "FILE"}) << slave(fast + words({"FILE", "FILE"}))
                             << bin;
    QTest::newRow("-f file and player options")
        << words({"-f", "FILE", "-vo", "null"})
        << slave(fast + words({"FILE", "FILE", "-vo", "null"})) << bin;
    QTest::newRow("file then player options")
        << words({"FILE", "-vo", "null", "-ao", "null"})
        << slave({"FILE", "FILE", "-vo", "null", "-ao", "null"}) << bin;
    QTest::newRow("address") << words({"-u", "ADDRESS"}) << slave({"ADDRESS"}) << bin;
    QTest::newRow("address and -- options") << words({"-u", "ADDRESS", "--", "-vo", "null"})
                                            << slave({"ADDRESS", "-vo", "null"}) << bin;
    // Compare with "-u ADDRESS FILE" below. With the address attached to -u, the file comes first,
    // then the address, then the file again; with the address as a word of its own, the address
    // leads and the file follows once.
    QTest::newRow("file and address")
        << words({"-uADDRESS", "FILE"}) << slave({"FILE", "ADDRESS", "FILE"}) << bin;
    // Options end at the first operand. Behind FILE even -u, which the program knows, belongs to
    // the player and keeps its place.
    QTest::newRow("-u after the file passes through")
        << words({"FILE", "-u", "ADDRESS"}) << slave({"FILE", "FILE", "-u", "ADDRESS"}) << bin;
    QTest::newRow("-h") << words({"-hROOT/home", "FILE"}) << slave({"FILE", "FILE"})
                        << QStringLiteral("ROOT/home");
    // -f takes no value, so -h may follow it in the same word, and the rest of that word is the
    // folder for -h.
    QTest::newRow("grouped -f and -h")
        << words({"-fhROOT/home", "FILE"}) << slave(fast + words({"FILE", "FILE"}))
        << QStringLiteral("ROOT/home");
    // Only the program that is started changes; argument 0 is still "mplayer", which slave() puts
    // into the expected list.
    QTest::newRow("-p runs another player as mplayer")
        << words({"-pROOT/elsewhere/player", "FILE"}) << slave({"FILE", "FILE"}) << bin;
    // An option's value is never the file, however the pre-check would see it; the first
    // operand is the file then.
    QTest::newRow("-p PLAYER FILE")
        << words({"-p", "ROOT/elsewhere/player", "FILE"}) << slave({"FILE", "FILE"}) << bin;
    QTest::newRow("-h DIR FILE") << words({"-h", "ROOT/home", "FILE"}) << slave({"FILE", "FILE"})
                                 << QStringLiteral("ROOT/home");
    QTest::newRow("-d DIR FILE") << words({"-d", "ROOT/media", "FILE"}) << slave({"FILE", "FILE"})
                                 << bin;
    // playerStart creates a file called "1" in the working folder, so the value of -l names
    // something that exists and could be mistaken for the file to play.
    QTest::newRow("-l 1 FILE, a file named 1 present")
        << words({"-l", "1", "FILE"}) << slave({"FILE", "FILE"}) << bin;
    QTest::newRow("-u ADDRESS FILE plays the address")
        << words({"-u", "ADDRESS", "FILE"}) << slave({"ADDRESS", "FILE"}) << bin;
    // With an address there is no browser, so a folder is no start folder: it is the
    // player's, like any other operand.
    QTest::newRow("-u ADDRESS FOLDER") << words({"-u", "ADDRESS", "ROOT/media", "-vo", "null"})
                                       << slave({"ADDRESS", "ROOT/media", "-vo", "null"}) << bin;
    QTest::newRow("-u ADDRESS -- FOLDER")
        << words({"-u", "ADDRESS", "--", "ROOT/media"}) << slave({"ADDRESS", "ROOT/media"}) << bin;
    // Qt's own options: taken before the operand, handed on behind it or behind "--".
    QTest::newRow("Qt option before the file")
        << words({"-platform", "offscreen", "FILE"}) << slave({"FILE", "FILE"}) << bin;
    QTest::newRow("FILE -geometry 100x100 -title T")
        << words({"FILE", "-geometry", "100x100", "-title", "T"})
        << slave({"FILE", "FILE", "-geometry", "100x100", "-title", "T"}) << bin;
    QTest::newRow("-- FILE -display :9") << words({"--", "FILE", "-display", ":9"})
                                         << slave({"FILE", "FILE", "-display", ":9"}) << bin;
    // A name that begins with "-" is given as a file both times, not as an option.
    QTest::newRow("-- -x.avi -vo null") << words({"--", "-x.avi", "-vo", "null"})
                                        << slave({"./-x.avi", "./-x.avi", "-vo", "null"}) << bin;
}

void TestCommandLine::playerStart()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, playerArgs);
    QFETCH(QString, home);

    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    // A locale that names a code page: the handset's player is not told it.
    run.setEnv(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Made before expand is called, since its full path is what FILE turns into on both sides of
    // the comparison.
    const QString file = run.makeFile(QStringLiteral("media/clip.avi"));
    run.makeFile(QStringLiteral("1")); // in the working folder
    run.makeFile(QStringLiteral("-x.avi"));
    QDir().mkpath(run.root() + QStringLiteral("/elsewhere"));
    QFile::link(QStringLiteral(FAKE_PLAYER_BINARY),
                run.root() + QStringLiteral("/elsewhere/player"));
    // "-platform" begins with "-p" as well and has to be excluded, or its row would be left
    // without a player. Only the first argument is looked at, so a row for -p must begin with it.
    if (args.first().startsWith(QLatin1String("-p")) && args.first() != QLatin1String("-platform"))
        run.setPlayer(QString()); // only the -p player can start

    run.start(expand(args, run, file));
    // The player's records are read only after READY. If it never comes, the program's standard
    // error is shown as the reason.
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QCOMPARE(run.playerArgs(), expand(playerArgs, run, file));
    QCOMPARE(run.playerHome(), expand({home}, run, file).first());

    const QStringList log = run.logLines();
    // The player takes its commands through a pipe. An ignored SIGPIPE would be inherited across
    // exec, so the default must be back in place by the time the player starts.
    QVERIFY(log.contains(QStringLiteral("STDIN pipe")));
    QVERIFY(log.contains(QStringLiteral("SIGPIPE default")));
    // The whole list is compared, so a descriptor of the program's that leaked into the player
    // would show up as an extra line, such as "FD 5", and fail the row.
    QStringList descriptors = log.filter(QRegularExpression(QStringLiteral("^FD ")));
    QCOMPARE(descriptors, (words({"FD 0", "FD 1", "FD 2"})));

    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QByteArray err = run.standardError();
    QVERIFY(err.startsWith("GUI for MPlayer\n"));
    // The file taken by the pre-check is the one the player gets twice.
    QStringList distinct = playerArgs;
    // removeDuplicates returns how many entries it took out: 1 for mplayer, -slave, FILE, FILE and
    // 0 for mplayer, -slave, ADDRESS, FILE. A new row may therefore repeat another word, as "null"
    // is repeated above, only if the file is doubled too.
    QCOMPARE(err.contains("File exist\n"), distinct.removeDuplicates() > 0);
}

// Unlike the handset rows, a file is named once per player here, and several files mean several
// players one after the other. The outer list has one entry per player, in order.
void TestCommandLine::desktopPlayerStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QStringList>>("runs"); // each player's media and options

    QTest::newRow("FILE once") << words({"A"}) << QList<QStringList>{slave({"A"})};
    QTest::newRow("A B C: a run each")
        << words({"A", "B", "C"}) << QList<QStringList>{slave({"A"}), slave({"B"}), slave({"C"})};
    // The files end at the first option. C comes behind "-vo null", so it is no third file but one
    // more argument handed to both runs.
    QTest::newRow("options after the files go to each run")
        << words({"A", "B", "-vo", "null", "C"})
        << QList<QStringList>{slave({"A", "-vo", "null", "C"}), slave({"B", "-vo", "null", "C"})};
    QTest::newRow("-f in each run")
        << words({"-f", "A", "B"})
        << QList<QStringList>{slave(fast + words({"A"})), slave(fast + words({"B"}))};
    QTest::newRow("-u") << words({"-u", "ADDRESS"}) << QList<QStringList>{slave({"ADDRESS"})};
    // With an address the operands are no longer media with runs of their own; they follow the
    // address in a single run.
    QTest::newRow("-u then a file: one run")
        << words({"-u", "ADDRESS", "A"}) << QList<QStringList>{slave({"ADDRESS", "A"})};
    QTest::newRow("-u then a folder: the player's")
        << words({"-u", "ADDRESS", "ROOT"}) << QList<QStringList>{slave({"ADDRESS", "ROOT"})};
    // Names that begin with "-" are given as files; a name never reaches the player other
    // than as an argument of its own, whatever it holds.
    QTest::newRow("-- -x.avi -y.avi")
        << words({"--", "-x.avi", "-y.avi"})
        << QList<QStringList>{slave({"./-x.avi"}), slave({"./-y.avi"})};
    // The first name holds a line reading "quit", which a player in slave mode would obey if the
    // name were sent down its input. It has to arrive as one unbroken argument; the log escapes it
    // and desktopRuns turns it back before comparing.
    QTest::newRow("names with a newline, quotes and a backslash")
        << words({"n\nquit\n.avi", "q'\"\\.avi"})
        << QList<QStringList>{slave({"n\nquit\n.avi"}), slave({"q'\"\\.avi"})};
}

void TestCommandLine::desktopPlayerStart()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QStringList>, runs);

    KorvaniRun run;
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    for (const QString &arg : args) {
        // Creates the names that contain a dot, "-x.avi" included, since only words beginning with
        // two dashes are passed over. "-vo", "null" and ROOT have no dot and stay mere arguments;
        // A, B and C are made below.
        if (arg != QLatin1String("ADDRESS") && !arg.startsWith(QLatin1String("--")) &&
            arg.contains(QLatin1Char('.')))
            run.makeFile(arg);
    }
    for (const char *name : {"A", "B", "C"})
        run.makeFile(QLatin1String(name));
    // Points the program's home at the run's own folder, so that what the tester keeps at home
    // cannot sway the result.
    run.setEnv(QStringLiteral("HOME"), run.root());
    // Each player says it plays and ends at once, as at the end of a short file.
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("exit"));
    run.start(expand(args, run, QString()));
    // No signal is sent here: the program has to end by itself once the last player is done.
    QVERIFY2(run.waitForFinished(), run.standardError().constData());
    QCOMPARE(run.exitCode(), 0);
    QList<QStringList> expected;
    for (const QStringList &media : runs)
        expected << expand(media, run, QString());
    // Compares the number of runs, their order and their arguments at once, so a run too many
    // fails just like a wrong argument.
    QCOMPARE(desktopRuns(run), expected);
}

// The names are relative and are not expanded, so the message must repeat them exactly as typed.
// runs lists the players still expected; an empty list means that none may start.
void TestCommandLine::desktopNameThatCannotBePlayed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QStringList>>("runs");
    QTest::addColumn<QByteArray>("said"); // on standard error

    const QByteArray missing = "Cannot play missing.avi: No such file or directory\n";
    QTest::newRow("missing: no browser")
        << words({"missing.avi"}) << QList<QStringList>{} << missing;
    QTest::newRow("unreadable") << words({"locked.avi"}) << QList<QStringList>{}
                                << QByteArray("Cannot play locked.avi: Permission denied\n");
    QTest::newRow("missing between two files: the others play")
        << words({"A", "missing.avi", "B"}) << QList<QStringList>{slave({"A"}), slave({"B"})}
        << missing;
    // The folder exists because the test creates media/clip.avi.
    QTest::newRow("a folder among the files")
        << words({"A", "media"}) << QList<QStringList>{slave({"A"})}
        << QByteArray("Cannot play media: Is a directory\n");
}

// A name on the command line that is no file to read is reported and left out, and the
// status says so; the browser never opens for it.
void TestCommandLine::desktopNameThatCannotBePlayed()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QStringList>, runs);
    QFETCH(QByteArray, said);

    // Root may read a file whatever its permission bits say, so the "unreadable" row holds only in
    // a run without privileges. Where that cannot be arranged, the rows are skipped rather than
    // failed.
    if (!KorvaniRun::canRunUnprivileged())
        QSKIP("no user namespace for an unprivileged run here");
    KorvaniRun run;
    QVERIFY(run.installData());
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    for (const char *name : {"A", "B", "media/clip.avi"})
        run.makeFile(QLatin1String(name));
    QFile locked(run.makeFile(QStringLiteral("locked.avi")));
    // Empty permissions clear every bit. The file still exists, so opening it fails with
    // "Permission denied" and not with "No such file or directory".
    QVERIFY(locked.setPermissions({}));
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("exit"));
    run.setUnprivileged(true);
    run.start(args);
    QVERIFY2(run.waitForFinished(), run.standardError().constData());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    // One name left out is enough for status 1, even when the other files were played: A,
    // missing.avi, B plays two files and still ends with 1.
    QCOMPARE(run.exitCode(), 1);
    const QByteArray err = run.standardError();
    QVERIFY2(err.contains(said), err.constData());
    // The browser writes this name to standard error when it opens; fileChoiceRuns waits for the
    // same word.
    QVERIFY(!err.contains("ZFileOpenDialog"));
    QCOMPARE(desktopRuns(run), runs);
}

// An empty desktopGroup adds nothing to the settings, so the first row covers the group being
// absent and the second the value being spelled out.
void TestCommandLine::autoOffTheHandset_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("desktopGroup");
    QTest::newRow("offscreen, no Desktop group") << "offscreen" << QByteArray();
    QTest::newRow("minimal, Enabled = auto")
        << "minimal" << QByteArray("[Desktop]\nEnabled = auto\n");
}

// Without the handset's card folder, auto never runs the handset's shell commands, whatever
// the platform; without an X window the player opens its own.
void TestCommandLine::autoOffTheHandset()
{
    QFETCH(QString, platform);
    QFETCH(QByteArray, desktopGroup);

    KorvaniRun run;
    // maxCPU is on deliberately. With it off no clock command would be due in the first place, and
    // the check for handset commands at the end would prove nothing.
    run.writeSettings("[Main]\nmaxCPU = true\n" + desktopGroup);
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), platform);
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QVERIFY(!run.playerArgs().contains(QStringLiteral("-wid")));
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    // Read after the program has ended, because the handset's commands belong to the exit as well
    // as to the start: terminationSignalsEndTheRun finds both pmtool and busybox there.
    QCOMPARE(run.logLines().filter(QRegularExpression(QStringLiteral("^(busybox|pmtool) "))),
             QStringList());
}

// The code page follows the character set of the run's locale. For the C locale the list is empty,
// so no -subcp is expected at all.
void TestCommandLine::desktopPlayerSettings_data()
{
    QTest::addColumn<QString>("locale"); // LC_ALL of the run
    QTest::addColumn<QStringList>("codePage");

    QTest::newRow("UTF-8 locale: subtitles read as UTF-8")
        << QStringLiteral("C.UTF-8") << words({"-subcp", "UTF-8"});
    QTest::newRow("C locale: the player's own choice") << QStringLiteral("C") << QStringList();
}

void TestCommandLine::desktopPlayerSettings()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, codePage);

    KorvaniRun run;
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    const QString file = run.makeFile(QStringLiteral("A"));
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("LC_ALL"), locale);
    run.start({file});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());

    // The program's player settings, the menu, the display drawn into the frames, the
    // messages it is asked for. Offscreen there is no X window for the picture, so neither
    // -wid nor the settings for it.
    const QString settings = run.root() + QStringLiteral("/bin/.mplayer/");
    // The list is compared whole and in order: a changed value, an extra option or a file that is
    // not last fails it. An empty codePage adds nothing between the message levels and the file.
    QCOMPARE(
        run.playerArgs(),
        slave(QStringList{QStringLiteral("-include"), settings + QStringLiteral("config"),
                          QStringLiteral("-menu-cfg"), settings + QStringLiteral("menu.conf"),
                          QStringLiteral("-vf-add"), QStringLiteral("expand=0:0:-1:-1:1"),
                          QStringLiteral("-msglevel"), QStringLiteral("cplayer=4:identify=4")} +
              codePage + QStringList{file}));
    QVERIFY(run.stop(SIGTERM));
}

void TestCommandLine::nameThatIsNotUtf8()
{
    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    // The byte e9 followed by a dot is not valid UTF-8, so this name has to stay a QByteArray; a
    // QString could not carry it unchanged. The hex escape in the literal ends at the dot only
    // because a dot is no hex digit.
    const QByteArray name = QFile::encodeName(run.root()) + "/caf\xe9.avi";
    // Created through the system call, which takes the bytes as they are, without a file name
    // conversion on the way.
    const int fd = ::creat(name.constData(), 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The argument is given as shell text instead of in the list of strings: "$PWD" gives the
    // run's folder and $'\xe9' makes the shell itself produce the raw byte.
    run.start({}, QString(), QStringLiteral("\"$PWD\"/caf$'\\xe9'.avi"));
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    // The log writes the byte as the four characters \xe9. Arguments 0 and 1 are mplayer and
    // -slave, so the doubled file is looked for at 2 and 3.
    const QString escaped = run.root() + QStringLiteral("/caf\\xe9.avi");
    const QStringList log = run.logLines();
    QVERIFY2(log.contains(QStringLiteral("ARG 2 ") + escaped),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("ARG 3 ") + escaped));
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
}

void TestCommandLine::startedThroughSearchPath()
{
    KorvaniRun run;
    // The program is started by its bare name from a foreign folder, so it has to find its player,
    // settings and home beside its own binary, not from the folder it stands in.
    QVERIFY(run.copyProgram());
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    // What the folder the user stands in offers: a player and, one up, settings that would
    // run the clock commands.
    const QString here = run.root() + QStringLiteral("/trap/here");
    // If this player were picked up it would write TRAP into the run's log. It needs the execute
    // bit set below, or it could not start and the check for TRAP would pass for the wrong reason.
    QFile trap(run.makeFile(QStringLiteral("trap/here/mplayer"),
                            "#!/bin/sh\necho TRAP >> \"$TELVESSA_STANDIN_LOG\"\n"));
    QVERIFY(trap.setPermissions(trap.permissions() | QFileDevice::ExeOwner));
    // The settings beside the program switch the clock off. A pmtool line in the log would show
    // that this file had been read in their place.
    run.makeFile(QStringLiteral("trap/Telvessa.ini"), "[Main]\nmaxCPU = true\n");
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.setWorkingDirectory(here);

    run.start({file}, QStringLiteral("korvani"));
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QCOMPARE(run.playerArgs(), slave({file, file}));
    QCOMPARE(run.playerHome(), run.root() + QStringLiteral("/bin/"));
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    const QStringList log = run.logLines();
    QVERIFY(!log.contains(QStringLiteral("TRAP")));
    QVERIFY(log.filter(QStringLiteral("pmtool")).isEmpty());
}

// Descriptor 1 or 2 is missing from the start.
void TestCommandLine::closedStandardDescriptor_data()
{
    QTest::addColumn<int>("fd");
    QTest::newRow("stdout closed") << 1;
    QTest::newRow("stderr closed") << 2;
}

void TestCommandLine::closedStandardDescriptor()
{
    QFETCH(int, fd);
    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    // Turns into "1>&-" or "2>&-", which makes the shell close that descriptor. The next file
    // opened takes the lowest free number, so without a replacement the program's messages could
    // land in whatever it opened first.
    run.start({file}, QString(), QString(), QStringLiteral("%1>&-").arg(fd));
    QVERIFY(run.waitForLog(QStringLiteral("READY")));
    // What the program writes there goes nowhere, and nothing else takes the number.
    const QString link = QStringLiteral("/proc/%1/fd/%2").arg(run.processId()).arg(fd);
    // Has to be read while the program is running, since its folder under /proc goes away with it.
    QCOMPARE(QFile::symLinkTarget(link), QStringLiteral("/dev/null"));
    QVERIFY(run.logLines().contains(QStringLiteral("FD %1").arg(fd)));
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    // Exactly the one command and nothing more: no message of the program's went down the player's
    // pipe.
    QCOMPARE(run.playerInput(), QByteArray("quit\n"));
}

// The last row puts a good option before the incomplete one, so the error must also be found
// further along the line.
void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << words({"-x"});
    QTest::newRow("-d without its folder") << words({"-d"});
    QTest::newRow("-u without its address") << words({"-u"});
    QTest::newRow("-l without its value") << words({"-f", "-l"});
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    KorvaniRun run;
    run.start(args);
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 255);
    const QByteArray err = run.standardError();
    // The usage text has to be the very last output, with the parser's report somewhere before it.
    QVERIFY2(err.endsWith("Usage: korvani [ -d DIR ] [ -u URL ] [ -l LIGHT(O-AUTO, 1-ON) ] "
                          "[ -- MPLAYER_OPTIONS]\n"),
             err.constData());
    QVERIFY(err.contains("korvani: ")); // the parser's own report comes first
    // An empty log means that neither a player nor a clock command was started before the
    // arguments were refused.
    QVERIFY(run.logLines().isEmpty());
}

// out and errStart are matched at the beginning, errEnd at the end. An empty value matches any
// text, so the rows that expect no errors rely on the separate check that standard error is empty.
void TestCommandLine::withoutDisplay_data()
{
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("errStart");
    QTest::addColumn<QByteArray>("errEnd");

    const QByteArray usage = "Usage: korvani [ -d DIR ] [ -u URL ] [ -l LIGHT(O-AUTO, 1-ON) ] "
                             "[ -- MPLAYER_OPTIONS]\n";
    const QByteArray synopsis = "Usage: korvani [-d DIR] [-f] [-h DIR] [-l VALUE] [-p PATH] "
                                "[-u URL] [--]\n               [FILE ... | FOLDER] ";
    // Only the answers leave standard error empty; every other start says who it is first.
    QTest::newRow("--help") << "--help" << 0 << synopsis << QByteArray() << QByteArray();
    QTest::newRow("--version") << "--version" << 0 << QByteArray("korvani " TELVESSA_VERSION "\n")
                               << QByteArray() << QByteArray();
    QTest::newRow("-x") << "-x" << 255 << QByteArray() << QByteArray("GUI for MPlayer\n") << usage;
    // The string is split at the space into two arguments. The bad option is met first and decides
    // the outcome, so --help is not answered.
    QTest::newRow("--help after a bad option")
        << "-x --help" << 255 << QByteArray() << QByteArray("GUI for MPlayer\n") << usage;
}

// Answered before any display is needed: an xcb application object would abort here.
void TestCommandLine::withoutDisplay()
{
    QFETCH(QString, arg);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);
    QFETCH(QByteArray, errEnd);

    KorvaniRun run;
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.unsetEnv(QStringLiteral("DISPLAY"));
    run.unsetEnv(QStringLiteral("WAYLAND_DISPLAY"));
    run.start(arg.split(QLatin1Char(' ')));
    QVERIFY(run.waitForFinished());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), status);
    const QByteArray stdOut = run.standardOutput();
    QVERIFY2(stdOut.startsWith(out), stdOut.constData());
    const QByteArray err = run.standardError();
    QVERIFY2(err.startsWith(errStart) && err.endsWith(errEnd), err.constData());
    // Ties the two together in both directions: status 0 with a message, or a failure without one,
    // fails the row.
    QCOMPARE(err.isEmpty(), status == 0);
    // The help text is checked by its beginning and then line by line; the other answers have to
    // match in full. The line break and two spaces in front and the space behind make each name
    // count only at the start of its own line, so "--" is not found inside "--help".
    if (arg == QLatin1String("--help")) {
        // One line for each option and operand.
        for (const char *option :
             {"-d", "-f", "-h", "-l", "-p", "-u", "--", "--help", "--version", "FILE", "FOLDER"})
            QVERIFY2(stdOut.contains(QByteArray("\n  ") + option + ' '), option);
    } else {
        QCOMPARE(stdOut, out);
    }
    QVERIFY(run.logLines().isEmpty());
}

void TestCommandLine::fileChoiceRuns_data()
{
    QTest::addColumn<QStringList>("args");
    // A folder is no file to play: the browser opens in it.
    QTest::newRow("-d FOLDER") << words({"-d", "ROOT/media"});
    // A folder name with letters beyond ASCII and a space, which must arrive as one argument. The
    // test creates the folder from the same escapes.
    QTest::newRow("-d with a UTF-8 folder") << words({"-d", "ROOT/m\u00e9dia \u0444"});
    // A folder as the operand opens the browser in it and is not the player's.
    QTest::newRow("FOLDER") << words({"ROOT/media"});
    QTest::newRow("-f FOLDER -vo null") << words({"-f", "ROOT/media", "-vo", "null"});
    // The pre-check takes only what exists; the name goes on to the player.
    QTest::newRow("a name that names nothing") << words({"ROOT/missing.avi"});
}

void TestCommandLine::fileChoiceRuns()
{
    QFETCH(QStringList, args);
    KorvaniRun run;
    QVERIFY(run.installData());
    run.writeHandsetSettings(QByteArray());
    const QString file = run.makeFile(QStringLiteral("media/clip.avi"));
    run.makeFile(QStringLiteral("m\u00e9dia \u0444/clip.avi"));
    run.start(expand(args, run, file));
    // Polls until the browser reports itself, for up to 30 seconds, since no player starts that
    // could write READY.
    QTRY_VERIFY_WITH_TIMEOUT(run.standardError().contains("ZFileOpenDialog"), 30000);
    const QByteArray err = run.standardError();
    QVERIFY(!err.contains("File exist"));
    // The language strings are loaded before the dialog is built.
    const QByteArray lngTrace =
        "loadLngFile: fname->" + QFile::encodeName(run.root()) + "/bin/../lng/en.lng\n";
    // The check for a position of 0 or more comes first because indexOf gives -1 for text that is
    // not there, and -1 would pass as "before the dialog".
    QVERIFY2(err.indexOf(lngTrace) >= 0 && err.indexOf(lngTrace) < err.indexOf("ZFileOpenDialog"),
             err.constData());
    // SIGKILL cannot be caught, so no exit sequence runs and nothing it does can reach the log,
    // which has to be empty.
    QVERIFY(run.stop(SIGKILL));
    QVERIFY(run.logLines().isEmpty());
}

// "missing" leaves the run without any player; "not executable" gives it a file that is there but
// has no execute bit.
void TestCommandLine::playerThatCannotRun_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void TestCommandLine::playerThatCannotRun()
{
    QFETCH(bool, present);
    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = false\n");
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.setPlayer(present ? run.makeFile(QStringLiteral("not-a-player"), "#!/bin/sh\n")
                          : QString());
    run.start({file});
    // The window opens all the same (it holds the light for the video) and the program waits
    // for keys.
    QTRY_VERIFY_WITH_TIMEOUT(run.standardError().contains("Connect tu LM server"), 30000);
    // A wait of 0 only asks whether the program has ended. Comparing two states makes a failure
    // name the state it found.
    QCOMPARE(run.waitForFinished(0) ? QProcess::NotRunning : QProcess::Running, QProcess::Running);
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.playerArgs().isEmpty());
}

void TestCommandLine::terminationSignalsEndTheRun_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestCommandLine::terminationSignalsEndTheRun()
{
    QFETCH(int, sig);
    KorvaniRun run;
    // With the boost on, setting the clock back is part of the exit, so its place in the order can
    // be checked.
    run.writeHandsetSettings("[Main]\nmaxCPU = true\n");
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("linger"));
    const QString file = run.makeFile(QStringLiteral("clip.avi"));
    run.start({file});
    QVERIFY(run.waitForLog(QStringLiteral("READY")));
    QVERIFY(run.stop(sig));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    // Clock back, every player ended, "quit" sent and the channel closed, in that order.
    QStringList tail = run.logLines();
    tail = tail.mid(tail.indexOf(QStringLiteral("READY")) + 1);
    // Everything behind READY is compared, so the "pmtool -d 0" of the start does not count, but
    // any further command at the end fails the row. The \\n is the newline of "quit" as the log
    // escapes it.
    QCOMPARE(tail,
             (words({"pmtool -d 1", "busybox killall -SIGKILL mplayer", "IN quit\\n", "EOF"})));
    // SIGKILL has been sent; on a loaded machine the player may take a moment to go.
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(run.playerPid()), 10000);
}

// before holds the lines expected ahead of the player's first record, after the clock commands
// expected once it was ready. An empty maxCPU stands for a settings file without the key.
void TestCommandLine::clock_data()
{
    QTest::addColumn<QByteArray>("maxCPU");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QStringList raise{QStringLiteral("pmtool -d 0")};
    const QStringList restore{QStringLiteral("pmtool -d 1")};
    QTest::newRow("boost on, video") << QByteArray("true") << "clip.avi" << raise << restore;
    QTest::newRow("boost on, audio") << QByteArray("yes") << "song.mp3" << raise << restore;
    QTest::newRow("boost off") << QByteArray("false") << "clip.avi" << QStringList()
                               << QStringList();
    QTest::newRow("no setting means on") << QByteArray() << "clip.avi" << raise << restore;
}

void TestCommandLine::clock()
{
    QFETCH(QByteArray, maxCPU);
    QFETCH(QString, fileName);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    KorvaniRun run;
    run.writeHandsetSettings(maxCPU.isNull() ? QByteArray() : "[Main]\nmaxCPU = " + maxCPU + "\n");
    run.start({run.makeFile(fileName)});
    QVERIFY(run.waitForLog(QStringLiteral("READY")));
    QVERIFY(run.stop(SIGTERM));

    const QStringList log = run.logLines();
    const int ready = int(log.indexOf(QStringLiteral("READY")));
    // "PID " begins the player's own record, so head collects everything logged before the player
    // started. The clock must be raised by then, and no other command may appear there.
    QStringList head;
    for (const QString &line : log) {
        if (line.startsWith(QLatin1String("PID ")))
            break;
        head << line;
    }
    QCOMPARE(head, before);
    // Filtered, because the end also logs the killall and what the player read; only the clock
    // commands matter here.
    QCOMPARE(log.mid(ready + 1).filter(QStringLiteral("pmtool")), after);
}

void TestCommandLine::clockFile_data()
{
    QTest::addColumn<QByteArray>("maxCPU");
    QTest::addColumn<QByteArray>("written"); // null: the file is not written
    QTest::newRow("boost on: 532") << QByteArray("true") << QByteArray("532\n");
    QTest::newRow("boost off: not written") << QByteArray("false") << QByteArray();
}

// The boost's second command writes the clock file; a /sys of the run's own holds it.
void TestCommandLine::clockFile()
{
    QFETCH(QByteArray, maxCPU);
    QFETCH(QByteArray, written);

    // The run needs a mount namespace to put a folder of its own in the place of /sys. Where that
    // is not possible, the rows are skipped.
    if (!KorvaniRun::canHaveOwnSysFolder())
        QSKIP("no mount namespace of a test's own here");
    KorvaniRun run;
    run.writeHandsetSettings("[Main]\nmaxCPU = " + maxCPU + "\n");
    run.setOwnSysFolder(true);
    run.start({run.makeFile(QStringLiteral("clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QFile clock(run.ownSysFile(QStringLiteral("mpm/op")));
    // A null written means that the file must not exist at all, which differs from an empty file.
    // This is checked while the player runs, before the exit sets the clock back.
    QCOMPARE(clock.exists(), !written.isNull());
    if (!written.isNull()) {
        QVERIFY(clock.open(QIODevice::ReadOnly));
        QCOMPARE(clock.readAll(), written);
    }
    QVERIFY(run.stop(SIGTERM));
    QCOMPARE(run.exitCode(), 0);
}

// The rows fit a search for the last four characters of the lower-cased name in the pattern text
// as it stands. "a.mp3" gives ".mp3", found in "*.ogg *.mp3" at position 7; "take.flac" gives
// "flac", found in "*.flac" at position 2. An empty pattern leaves the default in place.
void TestCommandLine::audioDetection_data()
{
    QTest::addColumn<QByteArray>("audioPatterns");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("audio");
    QTest::newRow("default pattern, upper-case extension") << QByteArray() << "SONG.MP3" << true;
    // Only the file name is lowered, not the pattern: ".mp3" is not found in "*.MP3".
    QTest::newRow("upper-case pattern, lower-case file")
        << QByteArray("*.MP3") << "song.mp3" << false;
    QTest::newRow("second of several patterns") << QByteArray("*.ogg *.mp3") << "a.mp3" << true;
    QTest::newRow("four-letter extension") << QByteArray("*.flac") << "take.flac" << true;
    // Here ".mp3" is found at position 0, and only a position above 0 counts.
    QTest::newRow("match at the start does not count")
        << QByteArray(".mp3 *.ogg") << "x.mp3" << false;
    QTest::newRow("name of exactly four characters") << QByteArray() << ".mp3" << true;
    // The name is shorter than four characters, so it is no audio file although the pattern text
    // contains "mp3".
    QTest::newRow("name of three characters") << QByteArray("*.mp3 mp3") << "mp3" << false;
    QTest::newRow("video file") << QByteArray() << "clip.avi" << false;
}

void TestCommandLine::audioDetection()
{
    QFETCH(QByteArray, audioPatterns);
    QFETCH(QString, fileName);
    QFETCH(bool, audio);

    KorvaniRun run;
    QByteArray ini = "[Main]\nmaxCPU = false\n";
    // The Audio key is left out altogether for a null pattern, so that the program's default
    // applies; a key with an empty value would be a different case.
    if (!audioPatterns.isNull())
        ini += "Audio = " + audioPatterns + "\n";
    run.writeSettings(ini);
    // Started from the file's folder with the bare name, so the name is all the program sees.
    run.makeFile(QStringLiteral("media/") + fileName);
    run.setWorkingDirectory(run.root() + QStringLiteral("/media"));
    run.start({fileName});
    QVERIFY2(run.waitForLog(QStringLiteral("READY")), run.standardError().constData());
    QVERIFY(run.stop(SIGTERM));
    // Checked both ways: the trace has to be there for audio and absent otherwise. It is read
    // after the program has ended, when no more output can follow.
    QCOMPARE(run.standardError().contains("########audio\n"), audio);
}

// The test itself needs no display, since the windows belong to the separate korvani process; a
// core application is enough for the process handling here.
QTEST_GUILESS_MAIN(TestCommandLine)

#include "tst_cmdline.moc"
