// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/RunSteps.h"

#include "app/EarlyRun.h"
#include "app/FileChoice.h"
#include "app/MediaControl.h"
#include "app/MyZDialog.h"
#include "app/PlayerRun.h"
#include "app/PlayerSetup.h"
#include "app/ResumePoint.h"
#include "app/RunForms.h"
#include "app/TerminationSignals.h"
#include "base/CommandLine.h"
#include "base/TraceOutput.h"
#include "core/DescriptorRoom.h"
#include "desktop/EarlyVideoWindow.h"
#include "handset/ZApplication.h"

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <vector>

namespace RunSteps {

namespace {

QString mediaName(const LaunchRequest &req)
{
    const QByteArray &media = req.mfile.isEmpty() ? req.url : req.mfile;
    return QFileInfo(QFile::decodeName(media)).fileName();
}

MyZDialog *showWindow(ZApplication *a, RunState &state, const RunForms &forms,
                      const LaunchRequest &req)
{
    auto *dlg = new MyZDialog(state, forms, req.audio, !req.lightLeftAlone);
    dlg->setMediaName(mediaName(req));
    endRunOnTerminationSignals(dlg);
    a->setMainWidget(dlg);
    dlg->show();
    return dlg;
}

// The run's player and resume point: those of the early start when it began, else new ones.
std::unique_ptr<EarlyRun> prepared(RunState &state, const RunForms &forms, LaunchRequest &req,
                                   std::unique_ptr<EarlyRun> early)
{
    if (!early) {
        early = std::make_unique<EarlyRun>();
        early->resume = ResumePoint::forRun(req, *forms.setup);
        early->player = std::make_unique<PlayerRun>(state, req, forms);
    } else {
        // What the early start found out about the file.
        req.audio = early->req.audio;
        req.startAt = early->req.startAt;
    }
    return early;
}

// The player did not start: the window says so until it is left. Returns the run's status, 1.
int cannotPlay(ZApplication *a, MyZDialog *dlg, const LaunchRequest &req, RunEnd *end)
{
    TraceOutput::standardError().write("Cannot play " + QFile::encodeName(mediaName(req)) + '\n');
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

// The run of a started player in dlg, until the window ends it or the player ends by itself.
// Returns the run's status.
int play(ZApplication *a, MyZDialog *dlg, PlayerRun &run, ResumePoint *resume,
         const RunForms &forms, const LaunchRequest &req, RunEnd *end)
{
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
    std::unique_ptr<MediaControl> media;
    if (forms.mediaControl && run.verbs())
        media = std::make_unique<MediaControl>(dlg, *run.verbs(), req);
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

} // namespace

int launch(ZApplication *a, RunState &state, const RunForms &forms, LaunchRequest req, RunEnd *end,
           std::unique_ptr<EarlyRun> early)
{
    if (end)
        end->timeDisplay = req.timeDisplay;
    early = prepared(state, forms, req, std::move(early));
    std::unique_ptr<ResumePoint> resume = std::move(early->resume);
    PlayerRun &run = *early->player;
    MyZDialog *dlg = nullptr;
    if (forms.setup->windowFirst())
        dlg = showWindow(a, state, forms, req);
    bool started = false;
    if (early->started) {
        // The player draws into the early window already, which the window takes in here.
        if (dlg)
            dlg->videoWindowId();
        started = *early->started;
    } else {
        started = run.start(req, dlg);
    }
    if (!started)
        return dlg ? cannotPlay(a, dlg, req, end) : 1;
    if (!dlg)
        dlg = showWindow(a, state, forms, req);
    return play(a, dlg, run, resume.get(), forms, req, end);
}

int nothingChosen(ZApplication *a)
{
    a->quit();
    delete a;
    return 0;
}

void endRunOnTerminationSignals(MyZDialog *window)
{
    new TerminationSignals::Stage([window](int) { window->endProgram(); }, window);
}

} // namespace RunSteps
