// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/FileChoice.h"

#include "app/FileIcons.h"
#include "app/RunExit.h"
#include "app/RunForms.h"
#include "app/TerminationSignals.h"
#include "app/ZFileOpenDialog.h"
#include "app/ZLng.h"
#include "base/RunState.h"
#include "base/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cstdlib>
#include <cstring>

char *file_select(RunState &run, Settings::Store &settings, char *dir, QString progDir,
                  QString exts, const char *current, const FileIcons *icons, const AboutForm *about)
{
    // The folder and the result are file-name bytes, passed on exactly as they are.
    auto *dialog = new ZFileOpenDialog(run, settings, QByteArray(dir), progDir, exts,
                                       current ? QByteArray(current) : QByteArray(), icons);
    if (about)
        dialog->setAboutForm(*about);
    // A termination signal leaves this dialog and any run from it (exit ends every event loop),
    // then the program.
    int signalled = 0;
    const TerminationSignals::Stage browsing([&signalled](int sig) {
        signalled = sig;
        QCoreApplication::exit(0);
    });
    char *chosen = nullptr;
    if (dialog->exec() == 1 && signalled == 0) {
        const QByteArray path = dialog->getFileNameBytes();
        qDebug().noquote() << QFile::decodeName(path);
        chosen = static_cast<char *>(std::malloc(size_t(path.size()) + 1));
        if (chosen)
            std::memcpy(chosen, path.constData(), size_t(path.size()) + 1);
    }
    delete dialog;
    if (signalled != 0) {
        RunExit::giveBack();
        TerminationSignals::endProcess(signalled);
    }
    return chosen;
}

bool chooseFile(RunState &run, LaunchRequest &req, const QByteArray &base,
                const QString &installRoot, const RunForms &forms, const QByteArray &current)
{
    if (!run.lng) {
        // Kept for the rest of the process: the file choice may come again.
        run.lng = new ZLng;
        run.lng->ProgDir = installRoot;
        run.lng->setLocaleLanguage(forms.localeLanguage);
        run.lng->autoLoadLng(true);
    }
    Settings::Store &settings = Settings::store();
    QByteArray folder = base.isEmpty() ? settings.startFolder() : base;
    // The icons' patterns as the run read them: the settings files are not opened again.
    const FileIcons icons{req.settings.audio, req.settings.video};
    char *chosen =
        file_select(run, settings, folder.data(), installRoot, browserPatterns(req),
                    current.isEmpty() ? nullptr : current.constData(), &icons, forms.about);
    if (!chosen)
        return false;
    req.mfile = chosen;
    std::free(chosen);
    req.fromBrowser = true;
    const int slash = int(req.mfile.lastIndexOf('/'));
    req.browserFolder = slash > 0 ? req.mfile.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    settings.rememberFolder(req.browserFolder);
    return true;
}
