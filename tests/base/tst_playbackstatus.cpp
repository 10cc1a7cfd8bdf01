// SPDX-License-Identifier: GPL-2.0-or-later
// What the desktop's status strip says from what the player has made known: the news of a
// moment first, then the pause, then the time as the time display asks.
#include "base/PlaybackStatus.h"

#include <QTest>

#include <optional>

// QtTest keeps the values of a table by their meta type, so the types used as columns below are
// declared as such.
Q_DECLARE_METATYPE(PlaybackStatus::Moment)
Q_DECLARE_METATYPE(TimeDisplay)
Q_DECLARE_METATYPE(std::optional<double>)

class TstPlaybackStatus : public QObject
{
    Q_OBJECT

private slots:
    void lineFromFacts_data();
    void lineFromFacts();
};

void TstPlaybackStatus::lineFromFacts_data()
{
    using Moment = PlaybackStatus::Moment;
    // Each row gives its values in the order of these columns, with exactly these types:
    // std::optional(5.0) fits, while std::optional(5) would hold an int. The plain literals for
    // the text column are turned into QString by QtTest.
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TimeDisplay>("level");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<std::optional<double>>("position");
    QTest::addColumn<std::optional<double>>("length");
    QTest::addColumn<std::optional<double>>("volume");
    QTest::addColumn<QString>("text");
    // The filled share of the bar, from 0 to 1; empty when no bar is to be shown.
    QTest::addColumn<std::optional<double>>("bar");

    const std::optional<double> none;
    const QString noMessage;
    const TimeDisplay off = TimeDisplay::Off;
    QTest::newRow("playing, time display off: nothing")
        << Moment::None << noMessage << off << false << std::optional(5.0) << std::optional(60.0)
        << none << QString() << none;
    // Seconds are cut, not rounded, and minutes are not padded: 65.4 is "1:05".
    QTest::newRow("time display: the time")
        << Moment::None << noMessage << TimeDisplay::Time << false << std::optional(65.4)
        << std::optional(600.0) << none << "1:05" << none;
    // From an hour on the minutes take two digits: 3725 is 3600 + 2 * 60 + 5, so "1:02:05".
    QTest::newRow("time and length")
        << Moment::None << noMessage << TimeDisplay::TimeAndLength << false << std::optional(3725.0)
        << std::optional(7200.0) << none << "1:02:05 / 2:00:00" << none;
    QTest::newRow("time and length, the length unknown: the time")
        << Moment::None << noMessage << TimeDisplay::TimeAndLength << false << std::optional(5.0)
        << none << none << "0:05" << none;
    // A known length alone is not shown.
    QTest::newRow("time display, the position not yet known: nothing")
        << Moment::None << noMessage << TimeDisplay::Time << false << none << std::optional(60.0)
        << none << QString() << none;
    // 83.9 seconds would be 1:24 if rounded; the length is there although the time display is off.
    QTest::newRow("paused: where it stands, with the length, whatever the time display")
        << Moment::None << noMessage << off << true << std::optional(83.9) << std::optional(120.0)
        << none << "Paused 1:23 / 2:00" << none;
    QTest::newRow("paused before the position is known")
        << Moment::None << noMessage << TimeDisplay::Time << true << none << none << none
        << "Paused" << none;
    // The bar is position over length, 30 / 120 = 0.25. The moment shows the time even with the
    // time display off.
    QTest::newRow("after a seek: where the file is, with a bar")
        << Moment::Position << noMessage << off << false << std::optional(30.0)
        << std::optional(120.0) << none << "0:30 / 2:00" << std::optional(0.25);
    QTest::newRow("after a seek while paused: the pause too")
        << Moment::Position << noMessage << off << true << std::optional(90.0)
        << std::optional(120.0) << none << "Paused 1:30 / 2:00" << std::optional(0.75);
    QTest::newRow("after a seek, the length unknown: no bar")
        << Moment::Position << noMessage << TimeDisplay::Time << false << std::optional(30.0)
        << none << none << "0:30" << none;
    // 125 / 120 is held at 1.0 for the bar, while the text keeps the position as it was reported.
    QTest::newRow("a position past a length too short: the bar full")
        << Moment::Position << noMessage << off << false << std::optional(125.0)
        << std::optional(120.0) << none << "2:05 / 2:00" << std::optional(1.0);
    // The volume is rounded, 90.909088 to 91, unlike the times. Neither the pause nor the position
    // shows beside it.
    QTest::newRow("the volume, on the player's scale")
        << Moment::Volume << noMessage << TimeDisplay::TimeAndLength << true << std::optional(30.0)
        << std::optional(120.0) << std::optional(90.909088) << "Volume 91%" << none;
    QTest::newRow("the volume of a file without sound: unknown")
        << Moment::Volume << noMessage << off << false << std::optional(30.0) << none << none
        << "Volume" << none;
    // Position and length are known here, yet the message stands alone, without "Paused" and
    // without a bar.
    QTest::newRow("a message, over the pause")
        << Moment::Message << QStringLiteral("Resumed at 1:23") << off << true
        << std::optional(83.0) << std::optional(120.0) << none << "Resumed at 1:23" << none;
}

// Runs once for each row, and checks the line twice: while the moment lasts and after it has
// ended.
void TstPlaybackStatus::lineFromFacts()
{
    QFETCH(PlaybackStatus::Moment, moment);
    QFETCH(QString, message);
    QFETCH(TimeDisplay, level);
    QFETCH(bool, paused);
    QFETCH(std::optional<double>, position);
    QFETCH(std::optional<double>, length);
    QFETCH(std::optional<double>, volume);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, bar);

    PlayerFacts facts;
    facts.position = position;
    facts.length = length;
    facts.volume = volume;
    PlaybackStatus status;
    status.setTimeDisplay(level);
    status.setMoment(moment, message);
    const PlaybackStatus::Line line = status.line(facts, paused);
    QCOMPARE(line.text, text);
    // Presence is compared first. QCOMPARE leaves the function on a difference, so below an
    // expected bar means that line.bar holds a value and may be dereferenced.
    QCOMPARE(line.bar.has_value(), bar.has_value());
    if (bar)
        QCOMPARE(*line.bar, *bar);

    // Once the moment is over, the pause or the time display again.
    status.setMoment(PlaybackStatus::Moment::None);
    // Has never had a moment, so an equal line shows that status kept nothing of its own, neither
    // message nor bar. After "Resumed at 1:23" both must say "Paused 1:23 / 2:00".
    PlaybackStatus plain;
    plain.setTimeDisplay(level);
    QCOMPARE(status.line(facts, paused), plain.line(facts, paused));
}

QTEST_GUILESS_MAIN(TstPlaybackStatus)
#include "tst_playbackstatus.moc"
