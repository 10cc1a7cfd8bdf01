// SPDX-License-Identifier: GPL-2.0-or-later
// What the player's output says of its pause, fed as the player writes it: status lines ended
// by "\r" (as Debian's mplayer prints them for video with sound, video alone and sound alone),
// its "ID_PAUSED", and the rest of what it prints, in pieces of any size.
#include "base/PauseReport.h"

#include <QTest>

using Change = PauseReport::Change;
Q_DECLARE_METATYPE(PauseReport::Change)

namespace {

const QByteArray Video =
    "A:   1.2 V:   1.2 A-V: -0.000 ct:  0.000  30/ 30  0%  1%  0.1% 0 0 \x1b[J\r";
const QByteArray VideoAlone = "V:   0.4   5/  5 ??% ??% ??,?% 0 0 \x1b[J\r";
const QByteArray Sound = "A:   0.1 (00.0) of 60.0 (01:00.0) ??,?% \x1b[J\r";
const QByteArray Paused = "\nID_PAUSED\n";

QByteArray times(const QByteArray &line, int count)
{
    return line.repeated(count);
}

} // namespace

class TestPauseReport : public QObject
{
    Q_OBJECT

private slots:
    void reportsWhatTheOutputSays_data();
    void reportsWhatTheOutputSays();
    void piecesOfAnySize();
};

void TestPauseReport::reportsWhatTheOutputSays_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<Change>("change");

    QTest::newRow("the start's messages")
        << QByteArray("Playing clip.avi.\nStarting playback...\n") << Change::None;
    QTest::newRow("two status lines are not yet playing") << times(Video, 2) << Change::None;
    QTest::newRow("three are") << times(Video, 3) << Change::Playing;
    QTest::newRow("video alone") << times(VideoAlone, 3) << Change::Playing;
    QTest::newRow("sound alone") << times(Sound, 3) << Change::Playing;
    QTest::newRow("the pause") << times(Video, 5) + Paused << Change::Paused;
    // A key while paused steps the player on by a frame; two keys together by two.
    QTest::newRow("steps while paused")
        << Paused + Video + Paused + Video + Paused + Video << Change::Paused;
    QTest::newRow("playing on after the pause") << Paused + times(Video, 3) << Change::Playing;
    QTest::newRow("a name that says ID_PAUSED is not the pause")
        << times(Video, 3) + "Playing ID_PAUSED.avi.\n"
        << Change::Playing;
    QTest::newRow("a status line too long to be one")
        << times(Video, 2) + QByteArray("A:") + QByteArray(1000, 'x') + '\r' << Change::None;
    QTest::newRow("the end of a long line is no line of its own")
        << times(Video, 3) + QByteArray(1000, 'x') + "ID_PAUSED\n"
        << Change::Playing;
    QTest::newRow("binary garbage") << QByteArray("\0\xff\x01ID_PAUSED\0\n", 14) << Change::None;
}

void TestPauseReport::reportsWhatTheOutputSays()
{
    QFETCH(QByteArray, output);
    QFETCH(Change, change);

    PauseReport report;
    QCOMPARE(report.take(output), change);
}

// Split anywhere, the output says the same: each pause, and the playing after it once.
void TestPauseReport::piecesOfAnySize()
{
    const QByteArray output = times(Video, 4) + Paused + Video + Paused + times(Sound, 4);
    for (qsizetype size = 1; size <= 64; ++size) {
        PauseReport report;
        QList<Change> changes;
        for (qsizetype at = 0; at < output.size(); at += size) {
            const Change change = report.take(output.mid(at, size));
            if (change != Change::None)
                changes << change;
        }
        QCOMPARE(changes,
                 (QList<Change>{Change::Playing, Change::Paused, Change::Paused, Change::Playing}));
    }
}

QTEST_GUILESS_MAIN(TestPauseReport)
#include "tst_pausereport.moc"
