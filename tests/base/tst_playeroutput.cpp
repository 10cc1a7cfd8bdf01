// SPDX-License-Identifier: GPL-2.0-or-later
// The player's output as the desktop mode reads it: its start of playback seen wherever the
// line falls in what it writes, never in its echo of a name it was given, and everything passed
// on to our standard output when that takes it, dropped without a wait when it does not.
#include "base/PlayerOutput.h"
#include "base/TraceOutput.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard output on a file, or on a pipe that nobody reads and that is already full.
class StdoutRedirect
{
public:
    explicit StdoutRedirect(const QString &file)
    {
        m_saved = ::dup(1);
        int fd = -1;
        if (file.isEmpty()) {
            int fds[2];
            if (::pipe2(fds, O_NONBLOCK) == 0) {
                m_unread = fds[0];
                fd = fds[1];
                const char fill[4096] = {};
                while (::write(fd, fill, sizeof fill) > 0) {
                }
            }
        } else {
            fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~StdoutRedirect()
    {
        TraceOutput::standardOutput().flush(m_unread >= 0 ? 0 : 10000);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        if (m_unread >= 0)
            ::close(m_unread);
    }
    StdoutRedirect(const StdoutRedirect &) = delete;
    StdoutRedirect &operator=(const StdoutRedirect &) = delete;

private:
    int m_saved = -1;
    int m_unread = -1;
};

} // namespace

class TstPlayerOutput : public QObject
{
    Q_OBJECT

private slots:
    void startAndPassingOn_data();
    void startAndPassingOn();
    void signalsEachChange();
};

void TstPlayerOutput::startAndPassingOn_data()
{
    QTest::addColumn<QList<QByteArray>>("writes"); // each read by us before the next
    QTest::addColumn<QList<QByteArray>>("args");   // the player's
    QTest::addColumn<bool>("stdoutRead");          // else a full pipe nobody reads
    QTest::addColumn<bool>("started");

    const QByteArray banner = "MPlayer\n\nPlaying clip.avi.\n";
    const QList<QByteArray> clip{"mplayer", "-slave", "clip.avi"};
    const QByteArray noise(1 << 20, 'x');
    QTest::newRow("the line in one piece")
        << QList<QByteArray>{banner + "Starting playback...\nA: 0.1\r"} << clip << true << true;
    QTest::newRow("the line split between two reads")
        << QList<QByteArray>{banner + "Starting pla", "yback...\n"} << clip << true << true;
    QTest::newRow("a file the player gives up on")
        << QList<QByteArray>{banner + "\n\nExiting... (End of file)\n"} << clip << true << false;
    QTest::newRow("the words in a file's name do not count")
        << QList<QByteArray>{"Playing Starting playback....avi.\n"}
        << QList<QByteArray>{"Starting playback....avi"} << true << false;
    QTest::newRow("the line first of all")
        << QList<QByteArray>{"Starting playback...\n"} << clip << true << true;

    // A name given to the player that holds the line, and the player's echo of it.
    const QByteArray name = "x\nStarting playback...\ny.avi";
    QTest::newRow("a name that holds the line, echoed: not the player's")
        << QList<QByteArray>{"MPlayer\n\nPlaying " + name + ".\n\nExiting...\n"}
        << QList<QByteArray>{"mplayer", name} << true << false;
    QTest::newRow("that echo split inside the line: not the player's")
        << QList<QByteArray>{"Playing x\nStarting pla", "yback...\ny.avi.\n"}
        << QList<QByteArray>{"mplayer", name} << true << false;
    QTest::newRow("its identification's echo of the name, then its own line")
        << QList<QByteArray>{"Playing " + name + ".\nID_FILENAME=" + name +
                             "\nID_LENGTH=60.00\nStarting playback...\n"}
        << QList<QByteArray>{"mplayer", name} << true << true;
    QTest::newRow("its identification's echo alone: not the player's")
        << QList<QByteArray>{"ID_FILENAME=" + name + "\nExiting...\n"}
        << QList<QByteArray>{"mplayer", name} << true << false;
    QTest::newRow("the words beginning a line, not the whole line: not the player's")
        << QList<QByteArray>{"Playing a\nStarting playback....avi.\n"}
        << QList<QByteArray>{"mplayer", "list.txt"} << true << false;

    // Last: what it drops is counted in the next write to standard output.
    QTest::newRow("after 1 MB, standard output not read: dropped, seen all the same")
        << QList<QByteArray>{noise.left(40000), noise.mid(40000) + "\nStarting playback...\n"}
        << clip << false << true;
}

void TstPlayerOutput::startAndPassingOn()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QList<QByteArray>, args);
    QFETCH(bool, stdoutRead);
    QFETCH(bool, started);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("stdout"));
    bool seen = false;
    {
        const StdoutRedirect redirect(stdoutRead ? copy : QString());
        PlayerOutput output;
        QVERIFY(output.open({args.begin(), args.end()}));
        QVERIFY(output.playerEnd() >= 3);
        for (const QByteArray &chunk : writes) {
            // In pieces that the pipe holds, each read before the next is written.
            for (qsizetype at = 0; at < chunk.size(); at += 32768) {
                const QByteArray piece = chunk.mid(at, 32768);
                if (::write(output.playerEnd(), piece.constData(), size_t(piece.size())) !=
                    ssize_t(piece.size()))
                    break;
                output.readNow();
            }
        }
        output.playerStarted();
        output.readNow();
        seen = output.playbackStarted();
    }
    QCOMPARE(seen, started);
    if (stdoutRead) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), writes.join());
    }
}

// One signal per read that changed a fact, naming what changed; a pause also as pauseReported.
void TstPlayerOutput::signalsEachChange()
{
    using Fact = PlayerFacts::Fact;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const StdoutRedirect redirect(dir.filePath(QStringLiteral("stdout")));
    PlayerOutput output;
    QVERIFY(output.open({"mplayer", "clip.avi"}));
    QSignalSpy facts(&output, &PlayerOutput::factsChanged);
    QSignalSpy pause(&output, &PlayerOutput::pauseReported);
    QVERIFY(facts.isValid() && pause.isValid());

    const QList<std::pair<QByteArray, PlayerFacts::Facts>> reads{
        {"ID_LENGTH=3.10\nStarting playback...\n",
         PlayerFacts::Facts(Fact::Length) | Fact::Started | Fact::Video},
        {"ID_PAUSED\n", Fact::Paused},
        {"ID_PAUSED\nClip info:\n", {}},
    };
    for (const auto &[data, changed] : reads) {
        facts.clear();
        QCOMPARE(::write(output.playerEnd(), data.constData(), size_t(data.size())),
                 ssize_t(data.size()));
        output.readNow();
        QCOMPARE(facts.size(), changed ? 1 : 0);
        if (changed)
            QCOMPARE(facts.at(0).at(0).value<PlayerFacts::Facts>(), changed);
    }
    QCOMPARE(pause.size(), 1);
    QCOMPARE(pause.at(0).at(0).toBool(), true);
    QCOMPARE(output.facts().length, std::optional<double>(3.1));
}

QTEST_GUILESS_MAIN(TstPlayerOutput)
#include "tst_playeroutput.moc"
