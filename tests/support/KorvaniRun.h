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
// with the recording busybox and pmtool first on PATH. The fake player and the stand-ins all
// append to one log, ROOT/log, so its lines show the order of what happened.
class KorvaniRun
{
public:
    KorvaniRun();
    ~KorvaniRun();

    QString root() const { return m_dir.path(); }
    QString program() const { return m_dir.path() + QStringLiteral("/bin/korvani"); }
    QString logPath() const { return m_dir.path() + QStringLiteral("/log"); }

    void writeSettings(const QByteArray &ini);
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

    // Starts the program with argv[0] = argv0 (the full program path when empty).
    void start(const QStringList &args, const QString &argv0 = QString());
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
    // The player's arguments, HOME and input as the fake player recorded them.
    QStringList playerArgs() const;
    QString playerHome() const;
    QByteArray playerInput() const;
    qint64 playerPid() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

// True while a process of that id exists and is not a zombie.
bool processIsRunning(qint64 pid);

// Undoes the fake player's escaping.
QByteArray unescapeRecord(const QString &text);

#endif // KORVANIRUN_H
