// SPDX-License-Identifier: GPL-2.0-or-later
// What the desktop player's output says of its file, read from lines that Debian's mplayer
// printed (slave mode, "-msglevel cplayer=4:identify=4") for files of each container, trimmed
// to the lines that tell, and from hostile output. Each row is read whole and one byte at a
// time: the facts are the same.
#include "base/PlayerReport.h"

#include <QStringList>
#include <QTest>

namespace {

// Status lines as the player rewrites them, for video with sound, video alone and sound alone.
QByteArray videoStatus(const char *audio, const char *video)
{
    // The line ends in a carriage return, not a newline, because the player rewrites it in place.
    // A report has to take \r as a line end too: changesOfEachRead() feeds one such line alone and
    // expects the new position at once.
    return QByteArray("A:") + audio + " V:" + video +
           " A-V: -0.000 ct:  0.000   3/  3 ??% ??% ??,?% 0 0 \x1b[J\r";
}
// With no "A:" field, the position has to come from "V:", here 0.40.
const QByteArray VideoAloneStatus = "V:   0.4   5/  5 ??% ??% ??,?% 0 0 \x1b[J\r";
QByteArray soundStatus(const char *at)
{
    return QByteArray("A:") + at + " (00.2) of 3.0 (03.0) ??,?% \x1b[J\r";
}

// The one audio stream has id 1, so a reader that counted tracks instead of reading ids would give
// 0 and fail. "Software" is a tag that no fact holds. The cut before "Starting" made in two places
// relies on the VO line coming after it.
const QByteArray Avi = "MPlayer UNKNOWN-12 (C) 2000-2023 MPlayer Team\n\nPlaying clip.avi.\n"
                       "AVI file format detected.\nID_VIDEO_ID=0\n"
                       "[aviheader] Video stream found, -vid 0\nID_AUDIO_ID=1\n"
                       "[aviheader] Audio stream found, -aid 1\n"
                       "VIDEO:  [FMP4]  160x120  24bpp  10.000 fps  111.1 kbps (13.6 kbyte/s)\n"
                       "Clip info:\n Software: Lavf59.27.100\nID_CLIP_INFO_NAME0=Software\n"
                       "ID_CLIP_INFO_VALUE0=Lavf59.27.100\nID_CLIP_INFO_N=1\n"
                       "ID_FILENAME=clip.avi\nID_DEMUXER=avi\nID_START_TIME=0.00\n"
                       "ID_LENGTH=3.10\nID_SEEKABLE=1\nID_AUDIO_CODEC=mpg123\n"
                       "Starting playback...\n"
                       "VO: [x11] 160x120 => 160x120 Planar YV12 \n";

// Ids count per kind: video, audio and subtitle each have a 0 here. The tag names come as "title"
// and "ALBUM", in Mp3 as "Title" and "Album", and both spellings must reach the same facts. The
// hex escapes work because "n" and "r" are no hex digits; a letter from a to f after one would be
// read as part of it.
const QByteArray Mkv = "Playing tags.mkv.\nlibavformat file format detected.\nID_VIDEO_ID=0\n"
                       "[lavf] stream 0: video (mpeg4), -vid 0\nID_AUDIO_ID=0\n"
                       "ID_AID_0_LANG=eng\n[lavf] stream 1: audio (vorbis), -aid 0, -alang eng\n"
                       "ID_AUDIO_ID=1\nID_AID_1_LANG=fin\nID_AID_1_NAME=Commentary\n"
                       "[lavf] stream 2: audio (vorbis), -aid 1, -alang fin, Commentary\n"
                       "ID_SUBTITLE_ID=0\nID_SID_0_LANG=ger\n"
                       "[lavf] stream 3: subtitle (srt), -sid 0, -slang ger\n"
                       "Clip info:\n title: \xc3\x9cnder Tag\nID_CLIP_INFO_NAME0=title\n"
                       "ID_CLIP_INFO_VALUE0=\xc3\x9cnder Tag\n ALBUM: The Album\n"
                       "ID_CLIP_INFO_NAME1=ALBUM\nID_CLIP_INFO_VALUE1=The Album\n"
                       " ARTIST: \xc3\x84rtist\nID_CLIP_INFO_NAME2=ARTIST\n"
                       "ID_CLIP_INFO_VALUE2=\xc3\x84rtist\nID_CLIP_INFO_NAME3=ENCODER\n"
                       "ID_CLIP_INFO_VALUE3=Lavf59.27.100\nID_CLIP_INFO_N=4\n"
                       "ID_FILENAME=tags.mkv\nID_LENGTH=3.00\nStarting playback...\n";

// An empty value (Year) and a count of 6 with only four pairs present must not disturb the title,
// artist and album.
const QByteArray Mp3 = "Playing song.mp3.\nID_AUDIO_ID=0\nAudio only file format detected.\n"
                       "Clip info:\n Title: Song Title\nID_CLIP_INFO_NAME0=Title\n"
                       "ID_CLIP_INFO_VALUE0=Song Title\n Artist: Some Artist\n"
                       "ID_CLIP_INFO_NAME1=Artist\nID_CLIP_INFO_VALUE1=Some Artist\n"
                       "ID_CLIP_INFO_NAME2=Album\nID_CLIP_INFO_VALUE2=Some Album\n"
                       "ID_CLIP_INFO_NAME3=Year\nID_CLIP_INFO_VALUE3=\nID_CLIP_INFO_N=6\n"
                       "ID_FILENAME=song.mp3\nID_DEMUXER=audio\nID_LENGTH=3.00\n"
                       "AO: [null] 44100Hz 2ch s16le (2 bytes per sample)\n"
                       "ID_AUDIO_CODEC=mpg123\nVideo: no video\nStarting playback...\n";

// The VO line ends in "BGRA" where Avi has "Planar YV12", so the size must be read without regard
// to the format's words.
const QByteArray Theora = "Playing film.ogg.\nID_VIDEO_ID=0\n"
                          "[lavf] stream 0: video (theora), -vid 0\nID_AUDIO_ID=0\n"
                          "[lavf] stream 1: audio (vorbis), -aid 0\n"
                          "VIDEO:  [theo]  160x120  0bpp  10.000 fps    0.0 kbps ( 0.0 kbyte/s)\n"
                          "ID_FILENAME=film.ogg\nID_DEMUXER=lavfpref\nID_START_TIME=-0.00\n"
                          "ID_LENGTH=3.00\nID_AUDIO_CODEC=ffvorbis\nStarting playback...\n"
                          "VO: [x11] 160x120 => 160x120 BGRA \n";

// There is no clip info here. The title expected for this text comes from the name of audio track
// 0.
const QByteArray Vorbis = "Playing sound.ogg.\nID_AUDIO_ID=0\nID_AID_0_NAME=Vorbis Title\n"
                          "[lavf] stream 0: audio (vorbis), -aid 0, Vorbis Title\n"
                          "ID_FILENAME=sound.ogg\nID_DEMUXER=lavfpref\nID_LENGTH=3.00\n"
                          "ID_AUDIO_CODEC=ffvorbis\nVideo: no video\nStarting playback...\n";

const QByteArray Wav = "Playing tone.wav.\nID_AUDIO_ID=0\nAudio only file format detected.\n"
                       "ID_FILENAME=tone.wav\nID_DEMUXER=audio\nID_AUDIO_FORMAT=1\n"
                       "ID_LENGTH=3.00\nID_AUDIO_CODEC=pcm\nVideo: no video\n"
                       "Starting playback...\n";

const QByteArray VideoAlone = "Playing silent.avi.\nID_VIDEO_ID=0\n"
                              "AVI: No audio stream found -> no sound.\nID_LENGTH=2.00\n"
                              "Audio: no sound\nStarting playback...\n";

// The blank lines must count for nothing; the end is told by ID_EXIT.
const QByteArray EndOfFile = "\n\n\nExiting... (End of file)\nID_EXIT=EOF\n";

// Gives each track as id, language and name between colons. Empty fields keep their colons, so a
// track 1 that names nothing is "1::", and " file" after the id sets a subtitle file apart from a
// stream with the same number.
QString describe(const std::vector<PlayerTrack> &tracks)
{
    QStringList list;
    for (const PlayerTrack &track : tracks) {
        list << QString::number(track.id) + (track.external ? QStringLiteral(" file") : QString()) +
                    QLatin1Char(':') + track.language + QLatin1Char(':') + track.name;
    }
    return list.join(QLatin1Char(','));
}

// The facts in a line, those that are known only.
QString describe(const PlayerFacts &facts)
{
    // The parts are added in a fixed order, which the expected strings of the rows must follow.
    // With nothing known the list stays empty and the result is "", which some rows expect.
    QStringList list;
    if (facts.started)
        list << QStringLiteral("started");
    // Three cases: not known yet adds nothing, while a known value adds "video" or "no video". The
    // outer test asks only whether the value is there.
    if (facts.hasVideo)
        list << (*facts.hasVideo ? QStringLiteral("video") : QStringLiteral("no video"));
    if (facts.paused)
        list << QStringLiteral("paused");
    // Tests that a position is there, not that it is above zero, so a known 0 would read "at
    // 0.00". Two decimals turn the answer 1.640000 into "at 1.64".
    if (facts.position)
        list << QStringLiteral("at %1").arg(*facts.position, 0, 'f', 2);
    if (facts.length)
        list << QStringLiteral("of %1").arg(*facts.length, 0, 'f', 2);
    // One decimal: 90.909088 reads "volume 90.9".
    if (facts.volume)
        list << QStringLiteral("volume %1").arg(*facts.volume, 0, 'f', 1);
    if (facts.pictureSize)
        list << QStringLiteral("shown %1x%2")
                    .arg(facts.pictureSize->width())
                    .arg(facts.pictureSize->height());
    // The title needs a variable of its own because the loop takes its address. It is const so
    // that &title has the same type as &facts.artist; the braced list needs all its pairs to be of
    // one type.
    const QString title = facts.shownTitle();
    for (const auto &[label, tag] : {std::pair{"title", &title}, std::pair{"artist", &facts.artist},
                                     std::pair{"album", &facts.album}}) {
        if (!tag->isEmpty())
            list << QLatin1String(label) + QLatin1Char(' ') + *tag;
    }
    if (!facts.audioTracks.empty())
        list << QStringLiteral("audio ") + describe(facts.audioTracks);
    if (!facts.subtitleTracks.empty())
        list << QStringLiteral("subtitles ") + describe(facts.subtitleTracks);
    // Indexed by the number of the enumerator, so the words must stay in the order of
    // PlayerFacts::End. The check below keeps None from being looked up.
    const char *ends[] = {nullptr, "EOF", "QUIT", "ERROR"};
    if (facts.end != PlayerFacts::End::None)
        list << QStringLiteral("ended ") + QLatin1String(ends[int(facts.end)]);
    return list.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test pairs factsOfTheOutput() with the function of the same name ending in _data and runs it
// once for each row. As the class with Q_OBJECT stands in a .cpp file, the .moc include at the end
// is needed.
class TstPlayerReport : public QObject
{
    Q_OBJECT

private slots:
    void factsOfTheOutput_data();
    void factsOfTheOutput();
    void changesOfEachRead();
};

void TstPlayerReport::factsOfTheOutput_data()
{
    // The values streamed into a row must come in the order of these columns and have their types,
    // which is why the empty list of names is a typed constant.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<QByteArray>>("names"); // the player's arguments
    QTest::addColumn<QString>("facts");

    const QList<QByteArray> none;
    // The last status line has A: 0.2 and V: 0.3, and "at 0.30" shows that the video's time is the
    // one taken.
    QTest::newRow("avi, mpeg4 and mp3, to its end")
        << Avi + videoStatus("   0.0", "   0.0") + videoStatus("   0.2", "   0.3") + EndOfFile
        << none << "started | video | at 0.30 | of 3.10 | shown 160x120 | audio 1:: | ended EOF";
    QTest::newRow("mkv with tags, two audio tracks and a subtitle track")
        << Mkv << none
        << QString::fromUtf8("started | video | of 3.00 | title \xc3\x9cnder Tag | artist "
                             "\xc3\x84rtist | album The Album | audio 0:eng:,1:fin:Commentary | "
                             "subtitles 0:ger:");
    QTest::newRow("mp3 with its tags, sound alone")
        << Mp3 + soundStatus("   0.2") << none
        << "started | no video | at 0.20 | of 3.00 | title Song Title | artist Some Artist | "
           "album Some Album | audio 0::";
    QTest::newRow("ogg theora: a picture")
        << Theora + videoStatus("   0.2", "   0.4") << none
        << "started | video | at 0.40 | of 3.00 | shown 160x120 | audio 0::";
    QTest::newRow("ogg vorbis: its title is its stream's name")
        << Vorbis << none
        << "started | no video | of 3.00 | title Vorbis Title | audio 0::Vorbis Title";
    QTest::newRow("wav") << Wav + soundStatus("   2.9") << none
                         << "started | no video | at 2.90 | of 3.00 | audio 0::";
    QTest::newRow("video alone") << VideoAlone + VideoAloneStatus << none
                                 << "started | video | at 0.40 | of 2.00";
    // ID_VIDEO_ID announces a stream, but the later "Video: no video" overrules it.
    QTest::newRow("a video stream it cannot decode: no picture")
        << QByteArray("Playing clip.avi.\nID_VIDEO_ID=0\nForced video codec: nosuchcodec\n"
                      "Video: no video\nStarting playback...\n")
        << none << "started | no video";
    QTest::newRow("a subtitle stream that names no language")
        << QByteArray("ID_SUBTITLE_ID=0\n[lavf] stream 3: subtitle (srt), -sid 0\n") << none
        << "subtitles 0::";
    QTest::newRow("a subtitle file beside the video")
        << QByteArray("ID_FILE_SUB_ID=0\nID_FILE_SUB_FILENAME=./clip.srt\n"
                      "SUB: Added subtitle file (1): ./clip.srt\n")
        << none << "subtitles 0 file::./clip.srt";
    // ID_VIDEO_ID=0 stands in this part already, yet neither "video" nor "no video" is expected: a
    // stream announced is not yet a picture played.
    QTest::newRow("before the start, video or not is not known")
        << Avi.left(Avi.indexOf("Starting")) << none << "of 3.10 | audio 1::";

    // The answers to the queries while paused, and the player's own word of each pause.
    QTest::newRow("paused, then the answers")
        << Avi + videoStatus("   1.5", "   1.6") + "\nID_PAUSED\n" +
               "ANS_time_pos=1.640000\nANS_volume=90.909088\nANS_length=20.100000\n"
        << none
        << "started | video | paused | at 1.64 | of 20.10 | volume 90.9 | shown 160x120 | audio "
           "1::";
    // Status lines after ID_PAUSED end the pause, so "paused" is missing from the expected text.
    QTest::newRow("playing again after the pause")
        << Avi + "\nID_PAUSED\n" + videoStatus("   1.7", "   1.7").repeated(3) << none
        << "started | video | at 1.70 | of 3.10 | shown 160x120 | audio 1::";
    // Neither the error nor the value "x" may set a volume, and the position answered before them
    // stays.
    QTest::newRow("an answer the player cannot give")
        << QByteArray("ANS_time_pos=1.5\nANS_ERROR=PROPERTY_UNAVAILABLE\nANS_volume=x\n") << none
        << "at 1.50";
    QTest::newRow("quit") << Avi + "\nExiting... (Quit)\nID_EXIT=QUIT\n"
                          << none
                          << "started | video | of 3.10 | shown 160x120 | audio 1:: | ended QUIT";
    QTest::newRow("an error") << QByteArray("ID_EXIT=ERROR\n") << none << "ended ERROR";
    // The size the output shows the picture at is the second one, its aspect applied; the
    // last one said counts.
    QTest::newRow("a picture shown wider than it is stored")
        << QByteArray("VO: [x11] 720x576 => 1024x576 Planar YV12 \n") << none << "shown 1024x576";
    // The second line differs in driver and has "[fs]" at its end; its size still replaces the
    // first.
    QTest::newRow("the output configured again at another size")
        << QByteArray("VO: [x11] 640x360 => 640x360 Planar YV12 \n"
                      "VO: [xv] 320x240 => 320x240 Planar YV12 [fs]\n")
        << none << "shown 320x240";
    // In turn: no arrow, a width of zero, no height, no width. None may give a size, not even the
    // stored one before the arrow.
    QTest::newRow("output lines without a size it can use")
        << QByteArray("VO: [x11] 640x360\nVO: [x11] 640x360 => 0x360 BGRA\n"
                      "VO: [x11] 1x1 => 640x BGRA\nVO: [x11] 1x1 => x360\n")
        << none << "";

    // Hostile output.
    const QByteArray megabytes(4 << 20, 'x');
    QTest::newRow("megabytes with no line end, then a line") << megabytes + "\nID_LENGTH=5.00\n"
                                                             << none << "of 5.00";
    // A reader that drops an overlong line must go on skipping up to its end. If it began afresh
    // in the middle, the tail ID_LENGTH=5.00 would pass for a line.
    QTest::newRow("a line's end after megabytes is no line of its own")
        << megabytes + "ID_LENGTH=5.00\nID_EXIT=EOF\n"
        << none << "ended EOF";
    // The explicit 19 is needed because the literal holds zero bytes, at which a plain conversion
    // would stop. Its ID_LENGTH=9 does not begin its line, so only the 7 counts. Bytes that are no
    // UTF-8 become U+FFFD, and "Author" fills the artist.
    QTest::newRow("binary, and a tag that is no UTF-8")
        << QByteArray("\0\xff\x01ID_LENGTH=9\0\n\x80\xfe\r", 19) +
               "ID_CLIP_INFO_NAME0=Title\nID_CLIP_INFO_VALUE0=caf\xe9\nID_LENGTH=7\n"
               "ID_CLIP_INFO_NAME1=Author\nID_CLIP_INFO_VALUE1=\xff\n"
        << none << QString::fromUtf8("of 7.00 | title caf\xef\xbf\xbd | artist \xef\xbf\xbd");
    // Name and value belong together by their number, not by following each other: name 0 must not
    // take value 1.
    QTest::newRow("a tag's value without its name")
        << QByteArray("ID_CLIP_INFO_NAME0=Title\nID_CLIP_INFO_VALUE1=Wrong\n") << none << "";
    // Keys count only at the start of a line, so the length is the 3.00 from Wav and nothing is
    // paused.
    QTest::newRow("names that say ID_LENGTH= or ID_PAUSED on one line")
        << QByteArray("Playing ID_LENGTH=9.avi.\nID_FILENAME=ID_PAUSED\n") + Wav << none
        << "started | no video | of 3.00 | audio 0::";
    // Printed raw, this name spreads over five lines, and three of them would pause, set a length
    // of 99 and start playback.
    const QByteArray name = "a\nID_PAUSED\nID_LENGTH=99\nStarting playback...\nb.avi";
    // Knowing the name from the arguments, the report can pass over the whole echo, after "Playing
    // " as well as after "ID_FILENAME=". Only the audio id and the 3.00 remain.
    QTest::newRow("a name that holds the player's lines, echoed both ways")
        << "Playing " + name + ".\nID_AUDIO_ID=0\nID_FILENAME=" + name + "\nID_LENGTH=3.00\n"
        << QList<QByteArray>{"mplayer", "-slave", name} << "of 3.00 | audio 0::";
    // The same text without the matching argument shows that the lines inside do count otherwise.
    // "no video" follows from a start before which no video stream was announced.
    QTest::newRow("such a name not given to the player is its output")
        << "Playing " + name + ".\n"
        << QList<QByteArray>{"mplayer", "other.avi"} << "started | no video | paused | of 99.00";
}

void TstPlayerReport::factsOfTheOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QString, facts);

    PlayerReport whole({names.begin(), names.end()});
    whole.take(output);
    QCOMPARE(describe(whole.facts()), facts);

    // A fresh report, since facts build up over the calls. Single bytes split every key, number
    // and UTF-8 sequence, so this finds code that relies on a line arriving in one piece. The rows
    // with megabytes make over four million calls here, so the cost of one must not grow with what
    // came before.
    PlayerReport bytes({names.begin(), names.end()});
    for (const char c : output)
        bytes.take(QByteArrayView(&c, 1));
    QCOMPARE(describe(bytes.facts()), facts);
}

// Each read says which facts it changed, and only those: a status line that repeats the
// position changes nothing.
void TstPlayerReport::changesOfEachRead()
{
    using Fact = PlayerFacts::Fact;
    // The reads go to one report in this order, and each expectation depends on those before it:
    // the second VO line and the second status line give an empty set only because they repeat the
    // one before. The first read gives Length and Tracks but not Video, which comes with the
    // start.
    const QList<std::pair<QByteArray, PlayerFacts::Facts>> reads{
        {Avi.left(Avi.indexOf("Starting")), PlayerFacts::Facts(Fact::Length) | Fact::Tracks},
        {"Starting playback...\n", PlayerFacts::Facts(Fact::Started) | Fact::Video},
        {"VO: [x11] 160x120 => 160x120 Planar YV12 \n", Fact::PictureSize},
        {"VO: [x11] 160x120 => 160x120 Planar YV12 \n", {}},
        {videoStatus("   0.1", "   0.1"), Fact::Position},
        {videoStatus("   0.1", "   0.1"), {}},
        {"ID_PAUSED\nANS_volume=50\n", PlayerFacts::Facts(Fact::Paused) | Fact::Volume},
        {"ID_CLIP_INFO_NAME0=Artist\nID_CLIP_INFO_VALUE0=Someone\n", Fact::Tags},
        {"ID_AID_1_LANG=eng\n", Fact::Tracks},
        {"ID_EXIT=EOF\n", Fact::Ended},
    };
    // Shared by all the reads; a new one for each would report repeated values as changes.
    // QCOMPARE leaves the function at the first mismatch, so later reads are then not tried.
    PlayerReport report;
    for (const auto &[data, changed] : reads)
        QCOMPARE(report.take(data), changed);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstPlayerReport)
#include "tst_playerreport.moc"
