// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef KORVANIRUN_H
#define KORVANIRUN_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real korvani binary in an installed tree of its own:
//   ROOT/bin/korvani  -> the built program
//   ROOT/bin/mplayer  -> the recording fake player (or another player)
//   ROOT/Telvessa.ini (when given)
// with the recording busybox and pmtool first on PATH, XDG_CONFIG_HOME at ROOT/config and
// XDG_STATE_HOME in a folder of its own, so that no user settings or state of the machine's
// own reach the program. The fake player and the stand-ins
// all append to one log, ROOT/log, so its lines show the order of what happened.
class KorvaniRun
{
public:
    KorvaniRun();
    ~KorvaniRun();

    QString root() const { return m_dir.path(); }
    QString program() const { return m_dir.path() + QStringLiteral("/bin/korvani"); }
    QString logPath() const { return m_dir.path() + QStringLiteral("/log"); }

    // Writes ROOT/Telvessa.ini with exactly these bytes.
    void writeSettings(const QByteArray &ini);
    // Writes ini followed by the group that switches the desktop mode off, for the tests of
    // the handset behaviour that run on a desktop platform.
    void writeHandsetSettings(const QByteArray &ini);
    // Replaces the link ROOT/bin/korvani with a copy of the program, so that the program's own
    // executable (/proc/self/exe) is in ROOT/bin. False when it could not be copied.
    bool copyProgram();
    // Copies what an install puts beside the program from data/: lng/, img/, the about
    // picture and the player's own settings in bin/.mplayer/. The settings file is left to
    // writeSettings(). False when something could not be copied.
    bool installData();
    // Replaces ROOT/bin/mplayer with a link to target (or removes it with an empty target).
    void setPlayer(const QString &target);
    // A file under ROOT with the given content; returns its path.
    QString makeFile(const QString &relativePath, const QByteArray &content = "data");
    void setEnv(const QString &name, const QString &value);
    void unsetEnv(const QString &name);
    void setWorkingDirectory(const QString &dir) { m_process.setWorkingDirectory(dir); }
    // From the next start on, runs the program in a user namespace of its own (unshare -U),
    // where it holds no privilege over the test's files: a file without read permission is
    // unreadable to it even when the test runs as root.
    void setUnprivileged(bool unprivileged) { m_unprivileged = unprivileged; }
    // True when this machine lets a test run a program so.
    static bool canRunUnprivileged();
    // From the next start on, runs the program in a mount namespace of its own (unshare -rm)
    // with an empty /sys, where the handset's clock file /sys/mpm/op can be written; the test
    // reads it through ownSysFile() while the program runs.
    void setOwnSysFolder(bool own) { m_ownSys = own; }
    // True when this machine lets a test run a program so.
    static bool canHaveOwnSysFolder();
    // The path under which the test sees the program's own /sys/relativePath.
    QString ownSysFile(const QString &relativePath) const;
    // The program runs with at most this many open descriptors (soft and hard limit); 0, the
    // default, leaves the limit as it is.
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }

    // Starts the program with argv[0] = argv0 (the full program path when empty). shellWords
    // are appended to the command line in the shell's syntax (for bytes that are not UTF-8:
    // $'\xe9'); redirections (such as "2>&-") apply to the program.
    void start(const QStringList &args, const QString &argv0 = QString(),
               const QString &shellWords = QString(), const QString &redirections = QString());
    // Waits until the log holds a line equal to line, or starts with it when prefix is true.
    // The limits are generous: a sanitized build on a loaded two-core machine starts slowly.
    bool waitForLog(const QString &line, int timeoutMs = 30000, bool prefix = false);
    // Sends sig to the program and waits for it to end.
    bool stop(int sig, int timeoutMs = 30000);
    bool waitForFinished(int timeoutMs = 30000);

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    qint64 processId() const { return m_process.processId(); }
    QByteArray standardOutput();
    QByteArray standardError();

    QStringList logLines() const;
    // The player's arguments, HOME and input as the fake player recorded them; the input
    // without the desktop's queries (pausing_keep_force get_property), which change nothing
    // the player does.
    QStringList playerArgs() const;
    QString playerHome() const;
    QByteArray playerInput() const;
    qint64 playerPid() const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_state;
    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_stdout;
    QByteArray m_stderr;
    bool m_unprivileged = false;
    bool m_ownSys = false;
    int m_descriptorLimit = 0;
};

// True while a process of that id exists and is not a zombie.
bool processIsRunning(qint64 pid);

// Undoes the fake player's escaping.
QByteArray unescapeRecord(const QString &text);

// A player's arguments without the desktop mode's own options (its video window, its
// settings, its display level, the messages it is asked for, the subtitles' code page), each
// of which comes with one value.
QStringList withoutDesktopOptions(QStringList args);

#endif // KORVANIRUN_H
