// SPDX-License-Identifier: GPL-2.0-or-later
#include "RunPlan.h"

#include "CommandLine.h"
#include "DescriptorRoom.h"
#include "EarlyVideoWindow.h"
#include "FileChoice.h"
#include "MediaControl.h"
#include "ModeForms.h"
#include "PlayerRun.h"
#include "ResumePoint.h"
#include "TerminationSignals.h"
#include "TraceOutput.h"
#include "ZApplication.h"
#include "korvani.h"

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <vector>

namespace {

QString mediaName(const LaunchRequest &req)
{
    const QByteArray &media = req.mfile.isEmpty() ? req.url : req.mfile;
    return QFileInfo(QFile::decodeName(media)).fileName();
}

MyZDialog *showWindow(ZApplication *a, RunState &state, const LaunchRequest &req)
{
    auto *dlg = new MyZDialog(state, req.audio, !req.lightLeftAlone);
    dlg->setMediaName(mediaName(req));
    endRunOnTerminationSignals(dlg);
    a->setMainWidget(dlg);
    dlg->show();
    return dlg;
}

// How a run of the browser loop ended.
struct RunEnd
{
    bool endsProgram = false;       // the program ends rather than going back to the browser
    bool playerEndedItself = false; // the player's own end ended the run, not a request
    QByteArray nextFile;            // a file to play at once (Next or Previous from the desktop)
    TimeDisplay timeDisplay = TimeDisplay::Off; // as the run left it, for the next one
};

// Shows the playback window for the run, starts its player (unless the run began early) and
// runs the event loop. Returns the exit status.
int launch(ZApplication *a, RunState &state, LaunchRequest req, RunEnd *end = nullptr,
           std::unique_ptr<EarlyRun> early = nullptr)
{
    if (end)
        end->timeDisplay = req.timeDisplay;
    if (!early) {
        early = std::make_unique<EarlyRun>();
        early->resume = ResumePoint::forRun(req);
        early->player = std::make_unique<PlayerRun>(state, req);
    } else {
        // What the early start found out about the file.
        req.audio = early->req.audio;
        req.startAt = early->req.startAt;
    }
    std::unique_ptr<ResumePoint> resume = std::move(early->resume);
    PlayerRun &run = *early->player;
    MyZDialog *dlg = nullptr;
    if (modeForms().setup.windowFirst())
        dlg = showWindow(a, state, req);
    bool started = false;
    if (early->started) {
        // The player draws into the early window already, which the window takes in here.
        if (dlg)
            dlg->videoWindowId();
        started = *early->started;
    } else {
        started = run.start(req, dlg);
    }
    if (!started) {
        if (!dlg)
            return 1;
        TraceOutput::standardError().write("Cannot play " + QFile::encodeName(mediaName(req)) +
                                           '\n');
        dlg->cannotPlay();
        a->exec();
        if (end) {
            end->endsProgram = dlg->endsProgram();
            // Not ended by a request: the next file of a list follows, as after a player that
            // gave up on its file.
            end->playerEndedItself = true;
        }
        delete dlg;
        return 1;
    }
    if (!dlg)
        dlg = showWindow(a, state, req);

    run.follow();
    bool endedItself = false;
    QObject::connect(&run.process(), &PlayerProcess::ended, dlg,
                     [dlg, &run, &endedItself](int waitStatus) {
                         endedItself = !dlg->isEnding();
                         dlg->playerEnded(waitStatus, !run.beganPlaying());
                     });
    dlg->setPlayer(run.verbs());
    if (resume && run.verbs())
        resume->follow(*run.verbs());
    std::unique_ptr<MediaControl> media = MediaControl::forRun(dlg, run.verbs(), req);
    a->exec();
    if (resume)
        resume->runEnded();
    const int result = dlg->runStatus();
    if (end) {
        end->endsProgram = dlg->endsProgram();
        end->playerEndedItself = endedItself;
        end->nextFile = media ? media->nextFile() : QByteArray();
        if (run.verbs())
            end->timeDisplay = run.verbs()->timeDisplay();
    }
    media.reset();
    delete dlg;
    return result;
}

// The command line named nothing and the browser was left without a file.
int nothingChosen(ZApplication *a)
{
    a->quit();
    delete a;
    return 0;
}

// Desktop: a run chosen in the browser goes back to it, on the entry just played, until the
// browser is left without a file. A file chosen by Next or Previous plays at once.
int browseAndPlay(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot)
{
    for (;;) {
        RunEnd end;
        launch(a, state, req, &end);
        req.timeDisplay = end.timeDisplay;
        if (end.endsProgram)
            return 0;
        if (!end.nextFile.isEmpty()) {
            req.mfile = end.nextFile;
            continue;
        }
        const QByteArray played = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
        if (!chooseFile(state, req, req.browserFolder, installRoot, played))
            return 0;
    }
}

// Desktop: the files of the command line one after the other, each in a run of its own with
// its own title, media information, audio test and failure message. A name that is no file
// we can read is reported and left out; a stop request (rather than the player's own end)
// ends them all, and a file a media client opens plays next. The status is 1 when any of them
// could not be played.
int playInTurn(ZApplication *a, RunState &state, LaunchRequest req, std::unique_ptr<EarlyRun> early)
{
    std::vector<QByteArray> files{req.mfile};
    files.insert(files.end(), req.moreFiles.begin(), req.moreFiles.end());
    req.moreFiles.clear();
    int status = 0;
    for (std::size_t next = 0; next < files.size(); ++next) {
        const QByteArray file = files[next];
        if (const int error = fileReadError(file)) {
            TraceOutput::standardError().write("Cannot play " + file + ": " + std::strerror(error) +
                                               '\n');
            status = 1;
            continue;
        }
        req.mfile = file;
        RunEnd end;
        if (launch(a, state, req, &end, next == 0 ? std::move(early) : nullptr) != 0)
            status = 1;
        req.timeDisplay = end.timeDisplay;
        if (end.endsProgram)
            break;
        if (!end.nextFile.isEmpty()) {
            files.insert(files.begin() + std::ptrdiff_t(next) + 1, end.nextFile);
            continue;
        }
        if (!end.playerEndedItself)
            break;
    }
    return status;
}

} // namespace

std::unique_ptr<EarlyRun> RunPlan::beginEarly(RunState &, const LaunchRequest &, bool) const
{
    return nullptr;
}

int HandsetRunPlan::run(ZApplication *a, RunState &state, LaunchRequest &req,
                        const QString &installRoot, std::unique_ptr<EarlyRun>) const
{
    if (!req.hasMedia() && !chooseFile(state, req, req.chooseIn, installRoot))
        return nothingChosen(a);
    return launch(a, state, req);
}

std::unique_ptr<EarlyRun> DesktopRunPlan::beginEarly(RunState &state, const LaunchRequest &req,
                                                     bool onX) const
{
    // The early start takes descriptors before Qt has its own (an X connection, the player's
    // pipes): short of room, the usual order lets the window come up and say what failed.
    if (!onX || req.mfile.isEmpty() || fileReadError(req.mfile) != 0 ||
        DescriptorRoom::freeDescriptors() < DescriptorRoom::Comfortable)
        return nullptr;
    auto early = std::make_unique<EarlyRun>();
    early->req = req;
    early->resume = ResumePoint::forRun(early->req);
    early->player = std::make_unique<PlayerRun>(state, early->req, PlayerRun::Clock::RaiseLater);
    // A sound file has no picture: its player waits for the window, as any other run's.
    const quint64 window = early->req.audio ? 0 : EarlyVideoWindow::open();
    if (window)
        early->started = early->player->start(early->req, window);
    if (!early->started || *early->started)
        early->player->raiseClock();
    return early;
}

int DesktopRunPlan::run(ZApplication *a, RunState &state, LaunchRequest &req,
                        const QString &installRoot, std::unique_ptr<EarlyRun> early) const
{
    if (!req.hasMedia()) {
        if (!chooseFile(state, req, req.chooseIn, installRoot))
            return nothingChosen(a);
        return browseAndPlay(a, state, req, installRoot);
    }
    if (!req.mfile.isEmpty())
        return playInTurn(a, state, req, std::move(early));
    return launch(a, state, req);
}

void endRunOnTerminationSignals(MyZDialog *window)
{
    new TerminationSignals::Stage([window](int) { window->endProgram(); }, window);
}
