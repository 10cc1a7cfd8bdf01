// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYEROUTPUT_H
#define PLAYEROUTPUT_H

#include "base/PlayerReport.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class QSocketNotifier;

// The player's standard output, where the player says whether it could play its file: it
// writes "Starting playback..." once it has opened the file and its decoders, and nothing of
// the kind when it gives up, with status 0 either way. What it writes is passed on to our own
// standard output as it comes, through TraceOutput: what our standard output does not take is
// dropped and counted. What it says of its file, its pauses and its end is read as it comes
// (PlayerReport); the queries that ask it for what it does not say unasked are there too.
class PlayerOutput final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlayerOutput)

public:
    // The player's own messages that tell of the start, and its word of each pause, whatever
    // its settings file silences.
    static constexpr const char *Options[] = {"-msglevel", "cplayer=4:identify=4"};

    explicit PlayerOutput(QObject *parent = nullptr);
    ~PlayerOutput() override;

    // Creates the pipe, both ends above the standard descriptors and closed on exec, for the
    // player started with playerArgs (whose names it echoes). False when it cannot be created.
    bool open(const std::vector<QByteArray> &playerArgs);
    // The end the player writes to (its standard output), -1 before open().
    int playerEnd() const { return m_write; }
    // Once the player has it: closes our copy of its end, so that the pipe ends with the
    // player (and whatever it started).
    void playerStarted();
    // Reads from the event loop from now on; needs the thread's event dispatcher.
    void follow();
    // Reads what the pipe holds now, without waiting.
    void readNow();

    // True once the player has said that it plays its file.
    bool playbackStarted() const { return m_report.facts().started; }
    // All the player has said so far.
    const PlayerFacts &facts() const { return m_report.facts(); }

signals:
    // One signal per read that changed anything: changed names the facts that did.
    void factsChanged(PlayerFacts::Facts changed);
    // The player has paused, or plays (again): facts().paused, as it changes.
    void pauseReported(bool paused);

private:
    void take(const char *data, qsizetype size);

    int m_read = -1;
    int m_write = -1;
    PlayerReport m_report;
    QSocketNotifier *m_notifier = nullptr;
};

#endif // PLAYEROUTPUT_H
