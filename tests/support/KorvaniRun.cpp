// SPDX-License-Identifier: GPL-2.0-or-later
#include "KorvaniRun.h"

#include "PlayerQueries.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <utility>

KorvaniRun::KorvaniRun() : m_env(QProcessEnvironment::systemEnvironment())
{
    QDir(root()).mkpath(QStringLiteral("bin"));
    QFile::link(QStringLiteral(KORVANI_BINARY), program());
    setPlayer(QStringLiteral(FAKE_PLAYER_BINARY));
    m_env.insert(QStringLiteral("PATH"), QStringLiteral(TELVESSA_SOURCE_DIR "/tests/standins:") +
                                             m_env.value(QStringLiteral("PATH")));
    m_env.insert(QStringLiteral("TELVESSA_STANDIN_LOG"), logPath());
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No session or system bus unless a test brings its own.
    for (const char *bus : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
        m_env.insert(QLatin1String(bus),
                     QStringLiteral("unix:path=") + root() + QStringLiteral("/no-bus"));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_state.path());
    m_process.setWorkingDirectory(root());
}

KorvaniRun::~KorvaniRun()
{
    // The program has to go first: while it lives, it could start another player after the id is
    // read below.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // A player left behind must not outlive the test; its id may be another's by now, so only
    // a process of this run's environment is killed.
    const qint64 player = playerPid();
    QFile environment(QStringLiteral("/proc/%1/environ").arg(player));
    const QByteArray ours = "TELVESSA_STANDIN_LOG=" + QFile::encodeName(logPath());
    if (player > 0 && environment.open(QIODevice::ReadOnly) &&
        environment.readAll().split('\0').contains(ours))
        ::kill(pid_t(player), SIGKILL);
}

void KorvaniRun::writeSettings(const QByteArray &ini)
{
    QFile file(root() + QStringLiteral("/Telvessa.ini"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(ini);
}

// The line break in front closes a last line that ini leaves open, so the section header starts on
// its own line.
void KorvaniRun::writeHandsetSettings(const QByteArray &ini)
{
    writeSettings(ini + "\n[Desktop]\nEnabled = false\n");
}

// QFile::copy() never overwrites, so the link made by the constructor has to be removed first.
bool KorvaniRun::copyProgram()
{
    QFile::remove(program());
    return QFile::copy(QStringLiteral(KORVANI_BINARY), program());
}

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    bool copied = true;
    const QDir source(from);
    // The copy stands before "&& copied", so one failure does not stop the remaining files from
    // being copied. Subfolders and hidden files are left out.
    for (const QString &name : source.entryList(QDir::Files))
        copied = QFile::copy(source.filePath(name), to + QLatin1Char('/') + name) && copied;
    return copied;
}

} // namespace

bool KorvaniRun::installData()
{
    // Copies, not links: a test may change them without touching the source tree.
    const QString data = QStringLiteral(TELVESSA_SOURCE_DIR "/data/");
    const QString tree = root() + QLatin1Char('/');
    bool copied = QFile::copy(data + QStringLiteral("mplayer_big_usr.png"),
                              tree + QStringLiteral("mplayer_big_usr.png"));
    const std::pair<const char *, const char *> folders[] = {
        {"lng", "lng"}, {"img", "img"}, {"mplayer", "bin/.mplayer"}};
    for (const auto &[from, to] : folders)
        copied = copyFolder(data + QLatin1String(from), tree + QLatin1String(to)) && copied;
    return copied;
}

// An empty target leaves the run without a player. The old link goes first because link() fails on
// a name already taken.
void KorvaniRun::setPlayer(const QString &target)
{
    const QString link = root() + QStringLiteral("/bin/mplayer");
    QFile::remove(link);
    if (!target.isEmpty())
        QFile::link(target, link);
}

QString KorvaniRun::makeFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = root() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

void KorvaniRun::setEnv(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

void KorvaniRun::unsetEnv(const QString &name)
{
    m_env.remove(name);
}

// The word after the script becomes $0 and args become "$@", so neither needs quoting; shellWords
// and redirections are pasted in as shell text and bash interprets them. Since exec replaces bash,
// and unshare likewise, the process id stays that of the program, which stop() and ownSysFile()
// rely on.
void KorvaniRun::start(const QStringList &args, const QString &argv0, const QString &shellWords,
                       const QString &redirections)
{
    m_process.setProcessEnvironment(m_env);
    // bash's exec -a sets argv[0] to exactly what the test asks for.
    // Descriptors 7 and 300 stand for whatever a desktop hands its programs: the player must
    // not inherit them.
    // A descriptor limit is set once they are open, as a limit does not close what is open.
    const QString limit =
        m_descriptorLimit > 0 ? QStringLiteral("ulimit -n %1; ").arg(m_descriptorLimit) : QString();
    QStringList bashArgs{QStringLiteral("-c"),
                         QStringLiteral("exec 7</dev/null 300</dev/null; %4"
                                        "exec -a \"$0\" '%1' \"$@\" %2 %3")
                             .arg(program(), shellWords, redirections, limit),
                         argv0.isEmpty() ? program() : argv0};
    bashArgs += args;
    // Mounting needs the root mapping and private mount namespace of "unshare -rm" below. Exit
    // code 99 marks a failed mount, before the program has run.
    if (m_ownSys)
        bashArgs[1].prepend(
            QStringLiteral("mount -t tmpfs none /sys && mkdir /sys/mpm || exit 99; "));
    // With -U alone no user id is mapped, so the program has no capabilities even when the tests
    // run as root.
    if (m_unprivileged)
        m_process.start(QStringLiteral("unshare"),
                        QStringList{QStringLiteral("-U"), QStringLiteral("/bin/bash")} + bashArgs);
    else if (m_ownSys)
        m_process.start(QStringLiteral("unshare"),
                        QStringList{QStringLiteral("-rm"), QStringLiteral("/bin/bash")} + bashArgs);
    else
        m_process.start(QStringLiteral("/bin/bash"), bashArgs);
    // This only shows that bash or unshare has started, not that the program is up.
    m_process.waitForStarted(5000);
}

bool KorvaniRun::canRunUnprivileged()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Tries the same mount as start() does; it happens in a namespace that ends with the probe.
bool KorvaniRun::canHaveOwnSysFolder()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs none /sys && mkdir /sys/mpm")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// /proc/PID/root shows the files as that process sees them, so this reaches its private /sys. The
// process must still be running.
QString KorvaniRun::ownSysFile(const QString &relativePath) const
{
    return QStringLiteral("/proc/%1/root/sys/").arg(m_process.processId()) + relativePath;
}

// The whole log is searched each time, so a line written before the call counts too. With a
// timeout of 0 the log is not read at all.
bool KorvaniRun::waitForLog(const QString &line, int timeoutMs, bool prefix)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QString &l : logLines()) {
            if (prefix ? l.startsWith(line) : l == line)
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// The state check also protects the test: a finished process has id 0, and kill(0) would signal
// the test's own process group.
bool KorvaniRun::stop(int sig, int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(m_process.processId()), sig);
    return waitForFinished(timeoutMs);
}

// QProcess::waitForFinished() returns false for a process that has already ended, hence the state
// check first.
bool KorvaniRun::waitForFinished(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

// Reading empties QProcess's buffer, so the pieces are collected and each call returns all output
// so far.
QByteArray KorvaniRun::standardOutput()
{
    m_stdout += m_process.readAllStandardOutput();
    return m_stdout;
}

QByteArray KorvaniRun::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

QStringList KorvaniRun::logLines() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Everything after the second space is the argument, spaces included: "ARG 1 a b" gives "a b".
QStringList KorvaniRun::playerArgs() const
{
    QStringList args;
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("ARG ")))
            args << QString::fromUtf8(unescapeRecord(line.section(QLatin1Char(' '), 2)));
    }
    return args;
}

// The first record decides. A null string means either that HOME was unset or that nothing is
// logged yet.
QString KorvaniRun::playerHome() const
{
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("HOME ")))
            return QString::fromUtf8(unescapeRecord(line.mid(5)));
        if (line == QLatin1String("HOME-UNSET"))
            return QString();
    }
    return QString();
}

QByteArray KorvaniRun::playerInput() const
{
    QByteArray input;
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("IN ")))
            input += unescapeRecord(line.mid(3));
    }
    return withoutQueries(input);
}

// Gives the first player logged, or 0 for none, which processIsRunning() takes as not running.
qint64 KorvaniRun::playerPid() const
{
    for (const QString &line : logLines()) {
        if (line.startsWith(QLatin1String("PID ")))
            return line.mid(4).toLongLong();
    }
    return 0;
}

// Works on bytes, as \x may give one that is not valid UTF-8 alone: \x41 becomes A, a doubled
// backslash becomes one, and a lone backslash at the end stays.
QByteArray unescapeRecord(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char c = in[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

QStringList withoutDesktopOptions(QStringList args)
{
    for (const char *own :
         {"-wid", "-include", "-menu-cfg", "-vf-add", "-osdlevel", "-msglevel", "-subcp"}) {
        for (int at; (at = int(args.indexOf(QLatin1String(own)))) >= 0;)
            args.erase(args.begin() + at, args.begin() + qMin(at + 2, int(args.size())));
    }
    return args;
}

bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the command name, which is in parentheses.
    const QByteArray line = stat.readAll();
    // The name may itself hold parentheses, so the last one counts: in "12 (a) b) S" the state S
    // is two places after it. Zombies (Z) and dead processes (X) count as not running.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}
