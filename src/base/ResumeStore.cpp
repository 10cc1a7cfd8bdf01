// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/ResumeStore.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Errors of our own, beside errno's: the file is there but is not one of ours.
constexpr int NotOurs = -1;
// Both are negative because errno's values are positive, so complain() can tell the two kinds
// apart.
constexpr int TooLarge = -2;

// The characters that stand for themselves in the file, for writing and reading alike. Space,
// newline and "%" must stay out: they separate position from path, end a line and start an escape.
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Reads lower-case digits too, though encodedPath() writes capitals; -1 means not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray encodedPath(const QByteArray &path)
{
    static const char Digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size());
    for (const char c : path) {
        if (isPlain(c)) {
            out += c;
        } else {
            // A char may be negative; unsigned, its upper and lower four bits are both 0 to 15 and
            // fit the digit table. A space, 0x20, becomes "%20".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += Digits[byte >> 4];
            out += Digits[byte & 0xf];
        }
    }
    return out;
}

// The path of an encoded one, or nothing when it is not one that encodedPath() writes.
std::optional<QByteArray> decodedPath(const QByteArray &encoded)
{
    QByteArray path;
    path.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (isPlain(c)) {
            path += c;
            continue;
        }
        // Both digits must lie within the text, so a trailing "%4" is refused. So is a character
        // that encodedPath() would have escaped but that stands bare.
        const bool escape = c == '%' && i + 2 < encoded.size();
        const int high = escape ? hexValue(encoded[i + 1]) : -1;
        const int low = escape ? hexValue(encoded[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2B" gives 2 * 16 + 11 = 43, the byte for "+"; the loop then skips the two digits.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Entries are keyed by absolute path, and change() lets no other in.
    if (!path.startsWith('/'))
        return std::nullopt;
    return path;
}

// Fixed notation with three decimals: 83.5 is written "83.500". It holds no blank, so the first
// blank of a line ends the position.
QByteArray positionText(double position)
{
    return QByteArray::number(position, 'f', 3);
}

// Each folder of path that is missing, made 0700 as the state of a user should be. 0 when
// path is a folder at the end, else the error.
int makeFolder(const QByteArray &path)
{
    // Starts at 1 to pass the leading slash: for "/a/b/c" it makes "/a" and "/a/b", and the call
    // below makes the last. Failures here are ignored, as most parents exist already; a real one
    // shows in the last step.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    if (::mkdir(path.constData(), 0700) == 0)
        return 0;
    // Saved at once, because stat() may overwrite errno.
    const int error = errno;
    struct stat info;
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    // EEXIST although stat() fails means something is there that leads nowhere, such as a dangling
    // link, so it is reported as not being a folder.
    return error == EEXIST ? ENOTDIR : error;
}

bool writeAll(int fd, const QByteArray &data)
{
    // write() may take fewer bytes than offered, so the rest is offered again from where it
    // stopped.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, or the loop could spin for ever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// At most limit + 1 bytes of fd, or nothing on a read error.
std::optional<QByteArray> readUpTo(int fd, qsizetype limit)
{
    // The extra byte lets the caller tell a file of exactly limit bytes from a larger one without
    // reading it all. The buffer starts uninitialized and is cut to what was really read.
    QByteArray data(limit + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

} // namespace

// An empty folder leaves m_file empty, which turns the store off: change() records nothing and
// save() returns false. A file that exists but cannot be used sets m_replace, so that the next
// save() writes a new one even without changes.
ResumeStore::ResumeStore(const QByteArray &folder)
    : m_folder(folder), m_file(folder.isEmpty() ? QByteArray() : folder + '/' + FileName)
{
    if (m_file.isEmpty())
        return;
    if (std::optional<QList<Entry>> entries = readFile())
        m_entries = *entries;
    else
        m_replace = true;
}

QByteArray ResumeStore::defaultFolder()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative or unset value falls through to the next choice; with neither usable, the empty
    // result turns the store off.
    if (state.startsWith('/'))
        return state + "/telvessa";
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home + "/.local/state/telvessa";
    return QByteArray();
}

std::optional<double> ResumeStore::positionOf(const QByteArray &path) const
{
    for (const Entry &entry : m_entries) {
        if (entry.path == path)
            return entry.position;
    }
    return std::nullopt;
}

void ResumeStore::stopped(const QByteArray &path, double position, std::optional<double> length)
{
    // With an unknown length only the lower bound applies. A position exactly at ForgottenBefore
    // is kept, while one exactly at the end threshold is forgotten.
    const bool knownLength = length && std::isfinite(*length) && *length > 0;
    const bool keep = std::isfinite(position) && position >= ForgottenBefore &&
                      (!knownLength || position < *length * (1 - ForgottenAtEnd));
    // A position not worth keeping is still recorded, as a change without a value, so that it
    // removes an older entry for the path.
    change({path, keep ? std::optional<double>(position) : std::nullopt});
}

void ResumeStore::playedToEnd(const QByteArray &path)
{
    change({path, std::nullopt});
}

void ResumeStore::apply(QList<Entry> &entries, const Change &change)
{
    // Removing before appending keeps each path at most once and the list ordered from oldest to
    // newest: with a, b, c stored, a new position for a gives b, c, a.
    entries.removeIf([&](const Entry &entry) { return entry.path == change.path; });
    if (change.position)
        entries.append({change.path, *change.position});
    // The surplus goes from the front, where the entries untouched for longest stand.
    if (entries.size() > MaxEntries)
        entries.remove(0, entries.size() - MaxEntries);
}

void ResumeStore::change(const Change &change)
{
    // The file holds absolute paths only: any other would make it unreadable.
    if (m_file.isEmpty() || !change.path.startsWith('/'))
        return;
    // Applied at once, so that positionOf() sees it, and queued as well, so that save() can repeat
    // it on a fresh reading of the file.
    apply(m_entries, change);
    m_changes.append(change);
}

bool ResumeStore::save()
{
    if (m_file.isEmpty())
        return false;
    // An unusable file is replaced even when nothing changed.
    if (m_changes.isEmpty() && !m_replace)
        return true;
    // Only forgetting, with nothing kept anywhere: no state to write, not even a folder.
    const bool onlyForgets = std::none_of(m_changes.cbegin(), m_changes.cend(),
                                          [](const Change &change) { return change.position; });
    // lstat() does not follow links, so a dangling link at the name counts as present and does not
    // take this way out.
    struct stat there;
    if (onlyForgets && !m_replace && ::lstat(m_file.constData(), &there) != 0 && errno == ENOENT) {
        m_changes.clear();
        return true;
    }
    // On this and any later failure m_changes stays queued, so another save() tries the same
    // changes again.
    if (const int error = makeFolder(m_folder)) {
        complain("cannot make the folder", m_folder, error);
        return false;
    }
    // Another instance may have saved since this one read the file.
    QList<Entry> entries = readFile().value_or(QList<Entry>());
    // Replaying the changes, rather than writing m_entries, keeps what the other instance stored
    // for other files; for the same path ours wins. If the file is unreadable now, only the
    // changes of this run are written.
    for (const Change &change : std::as_const(m_changes))
        apply(entries, change);
    if (!writeFile(entries))
        return false;
    m_entries = entries;
    m_changes.clear();
    m_replace = false;
    return true;
}

std::optional<QList<ResumeStore::Entry>> ResumeStore::readFile()
{
    // Non-blocking, so that a named pipe in its place cannot hold up the run.
    const int fd = ::open(m_file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Kept before lstat() can overwrite it. ENOENT from open() also comes from a link whose
        // target is missing; lstat() succeeds then, and it is treated as unreadable rather than as
        // an empty store.
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(m_file.constData(), &link) != 0)
            return QList<Entry>(); // nothing stored yet
        complain("cannot read", m_file, error);
        return std::nullopt;
    }
    struct stat info;
    std::optional<QByteArray> data;
    // Stays as it is for anything neither folder nor regular file, such as a pipe or device, which
    // is never read.
    int error = NotOurs;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (S_ISREG(info.st_mode) && !(data = readUpTo(fd, MaxFileBytes)))
        error = errno;
    ::close(fd);
    if (!data) {
        complain("cannot read", m_file, error);
        return std::nullopt;
    }
    // readUpTo() returns one byte more than the limit only when the file is larger.
    if (data->size() > MaxFileBytes) {
        complain("cannot read", m_file, TooLarge);
        return std::nullopt;
    }

    QList<QByteArray> lines = data->split('\n');
    // Every line ends in a newline, so the last piece is empty.
    if (lines.size() < 2 || lines.first() != Header || !lines.last().isEmpty()) {
        complain("cannot read", m_file, NotOurs);
        return std::nullopt;
    }
    QList<Entry> entries;
    // A header and one entry split into three pieces, the last empty, so only index 1 is read. A
    // header alone gives two pieces and an empty list.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        // Blanks within a path are escaped, so the first one is the separator.
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const double position = line.left(blank).toDouble(&ok);
        const std::optional<QByteArray> path =
            blank > 0 ? decodedPath(line.mid(blank + 1)) : std::nullopt;
        // One bad line rejects the whole file; no partial list is returned.
        if (!ok || !std::isfinite(position) || position < 0 || !path) {
            complain("cannot read", m_file, NotOurs);
            return std::nullopt;
        }
        // Going through apply() holds a file to the same rules: a path listed twice keeps its
        // later line, and entries over the limit drop from the top.
        apply(entries, Change{*path, position});
    }
    return entries;
}

bool ResumeStore::writeFile(const QList<Entry> &entries)
{
    QByteArray text = QByteArray(Header) + '\n';
    for (const Entry &entry : entries)
        text += positionText(entry.position) + ' ' + encodedPath(entry.path) + '\n';

    // In the same folder as the target, because rename() cannot cross file systems. mkostemp()
    // writes the chosen name over the X's, so this must be a buffer of its own.
    QByteArray temporary = m_folder + "/." + FileName + "-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        complain("cannot write into", m_folder, errno);
        return false;
    }
    // The data is synced before the rename, so that a crash cannot leave the name pointing at
    // contents that never reached the disk.
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    // close() stands first so that it runs even after a failed write; the other way round, the
    // short circuit would leak the descriptor.
    written = ::close(fd) == 0 && written;
    // rename() replaces whatever stands at the name, a link included, never a link's target.
    if (written && ::rename(temporary.constData(), m_file.constData()) == 0)
        return true;
    // After a failed rename() errno is read here, before unlink() can change it.
    error = written ? errno : error;
    ::unlink(temporary.constData());
    complain("cannot write", m_file, error);
    return false;
}

void ResumeStore::complain(const char *what, const QByteArray &path, int error)
{
    // One message per store: once the first reading has complained, a failed save stays silent and
    // shows only in its return value.
    if (m_complained)
        return;
    m_complained = true;
    const char *why = error == NotOurs    ? "not a file of resume positions"
                      : error == TooLarge ? "larger than a file of resume positions can be"
                                          : std::strerror(error);
    qDebug("Resume: %s %s (%s): files play from their start", what, path.constData(), why);
}
