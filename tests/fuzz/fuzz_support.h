// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

// Shared by the ZConfig fuzz targets: the file each input is written to, the group and key
// names an input mentions, and the check that reports a broken promise as a crash.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// The marker that makes a comment line of an input say what the round trip writes:
// "#!write GROUP<TAB>KEY<TAB>VALUE". ZConfig reads it as a comment.
inline const QByteArray WriteMarker("#!write ");

// A broken promise: said on standard error, then abort(), which libFuzzer and the replay
// driver both take as a failed input.
[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "ZConfig fuzz check failed: %s %s\n", what, qUtf8Printable(detail));
    std::abort();
}

inline void check(bool ok, const char *what, const QString &detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// ZConfig warns about every refused name and unreadable file; a fuzzer would drown in it.
inline void silenceQt()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// The settings file the current input is written to, in a folder of its own for the run.
inline QString inputPath()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    static const QString path = dir.filePath(QStringLiteral("input.ini"));
    return path;
}

inline QString writeInput(const QByteArray &bytes)
{
    const QString path = inputPath();
    QFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened || file.write(bytes) != bytes.size())
        fail("cannot write the input file");
    return path;
}

inline QByteArray readBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the file back");
    return file.readAll();
}

// Lines as split by '\n' only, so that a changed line end shows as a changed line.
inline QList<QByteArray> lines(const QByteArray &bytes)
{
    return bytes.split('\n');
}

using Name = QPair<QString, QString>; // group, key

// Group and key names the input seems to mention: every "key =" line paired with the header
// above it. The guess need not match ZConfig's reading exactly: the targets only compare
// ZConfig with itself under these names.
inline QList<Name> mentionedNames(const QByteArray &bytes, int limit = 256)
{
    QList<Name> names;
    QString group;
    QByteArray content = bytes;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    for (const QByteArray &line : lines(content)) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            group = QString::fromUtf8(t.mid(1, close < 0 ? -1 : close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || t.startsWith('#') || t.startsWith(';'))
            continue;
        const Name name{group, QString::fromUtf8(line.left(eq).trimmed())};
        if (!names.contains(name))
            names.append(name);
        if (names.size() >= limit)
            break;
    }
    return names;
}

// Stands for "no such entry": no file can hold it, since values never start with a blank.
inline const QString Absent = QStringLiteral(" <absent>");

} // namespace Fuzz

#endif // FUZZ_SUPPORT_H
