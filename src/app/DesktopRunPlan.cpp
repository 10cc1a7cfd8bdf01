// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/DesktopRunPlan.h"

#include "app/EarlyRun.h"
#include "app/FileChoice.h"
#include "app/RunForms.h"
#include "app/RunSteps.h"
#include "base/CommandLine.h"
#include "base/TraceOutput.h"
#include "core/DescriptorRoom.h"
#include "desktop/EarlyVideoWindow.h"

#include <cstring>
#include <vector>

namespace {

// Desktop: a run chosen in the browser goes back to it, on the entry just played, until the
// browser is left without a file. A file chosen by Next or Previous plays at once.
int browseAndPlay(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot,
                  const RunForms &forms)
{
    for (;;) {
        RunSteps::RunEnd end;
        RunSteps::launch(a, state, forms, req, &end);
        req.timeDisplay = end.timeDisplay;
        if (end.endsProgram)
            return 0;
        if (!end.nextFile.isEmpty()) {
            req.mfile = end.nextFile;
            continue;
        }
        const QByteArray played = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
        if (!chooseFile(state, req, req.browserFolder, installRoot, forms, played))
            return 0;
    }
}

// Desktop: the files of the command line one after the other, each in a run of its own with
// its own title, media information, audio test and failure message. A name that is no file
// we can read is reported and left out; a stop request (rather than the player's own end)
// ends them all, and a file a media client opens plays next. The status is 1 when any of them
// could not be played.
int playInTurn(ZApplication *a, RunState &state, LaunchRequest req, const RunForms &forms,
               std::unique_ptr<EarlyRun> early)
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
        RunSteps::RunEnd end;
        if (RunSteps::launch(a, state, forms, req, &end, next == 0 ? std::move(early) : nullptr) !=
            0)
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

std::unique_ptr<EarlyRun> DesktopRunPlan::beginEarly(RunState &state, const LaunchRequest &req,
                                                     bool onX, const RunForms &forms) const
{
    // The early start takes descriptors before Qt has its own (an X connection, the player's
    // pipes): short of room, the usual order lets the window come up and say what failed.
    if (!onX || req.mfile.isEmpty() || fileReadError(req.mfile) != 0 ||
        DescriptorRoom::freeDescriptors() < DescriptorRoom::Comfortable)
        return nullptr;
    auto early = std::make_unique<EarlyRun>();
    early->req = req;
    early->resume = ResumePoint::forRun(early->req, *forms.setup);
    early->player =
        std::make_unique<PlayerRun>(state, early->req, forms, PlayerRun::Clock::RaiseLater);
    // A sound file has no picture: its player waits for the window, as any other run's.
    const quint64 window = early->req.audio ? 0 : EarlyVideoWindow::open();
    if (window)
        early->started = early->player->start(early->req, window);
    if (!early->started || *early->started)
        early->player->raiseClock();
    return early;
}

int DesktopRunPlan::run(ZApplication *a, RunState &state, LaunchRequest &req,
                        const QString &installRoot, const RunForms &forms,
                        std::unique_ptr<EarlyRun> early) const
{
    if (!req.hasMedia()) {
        if (!chooseFile(state, req, req.chooseIn, installRoot, forms))
            return RunSteps::nothingChosen(a);
        return browseAndPlay(a, state, req, installRoot, forms);
    }
    if (!req.mfile.isEmpty())
        return playInTurn(a, state, req, forms, std::move(early));
    return RunSteps::launch(a, state, forms, req);
}
