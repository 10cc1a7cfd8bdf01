// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ZConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
// Settings and language files are a few kilobytes; anything far beyond is not one of ours.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Whether a name written into the file reads back as the same group or key.
bool readsBack(const QString &name, bool isKey)
{
    const QByteArray b = name.toUtf8();
    if (b.isEmpty() || b.trimmed() != b || b.contains('\n') || b.contains('\r'))
        return false;
    if (ZConfigLines::toText(b) != name)
        return false;
    if (!isKey)
        return !b.contains(']');
    return !b.contains('=') && !b.startsWith('#') && !b.startsWith(';') && !b.startsWith('[');
}

// Writes a new file beside the old one and renames it into place, so that a crash or a full
// disk leaves the old file whole. Unbuffered, every write is seen to succeed before the
// commit: a buffered one would only fail inside commit(), which renames a short file into
// place all the same.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? qsizetype(n) : 0;
    }
    if (ok && file.error() == QFileDevice::NoError && file.commit())
        return true;
    qWarning("ZConfig: cannot write %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    file.cancelWriting();
    return false;
}

} // namespace

ZConfig::ZConfig(const QString &path, bool create) : m_path(path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (create) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !file.commit())
                qWarning("ZConfig: cannot create %s", qUtf8Printable(path));
        }
        return;
    }
    // Only regular files are opened: a folder reads as empty, and a pipe or device could block.
    QFile file(path);
    QByteArray content;
    if (info.isFile() && info.size() <= MaxFileSize && file.open(QIODevice::ReadOnly))
        content = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        qWarning("ZConfig: cannot read %s", qUtf8Printable(path));
        m_canWrite = false;
        return;
    }
    if (content.startsWith(Bom)) {
        m_bom = true;
        content.remove(0, Bom.size());
    }
    m_lines = ZConfigLines(content);
}

ZConfig::~ZConfig() = default;

QString ZConfig::readEntry(const QString &group, const QString &key,
                           const QString &defaultValue) const
{
    const int line = m_lines.find(group.toUtf8(), key.toUtf8());
    return line < 0 ? defaultValue : ZConfigLines::toText(m_lines.value(line));
}

bool ZConfig::readBoolEntry(const QString &group, const QString &key, bool defaultValue) const
{
    static const QStringList yes{QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("yes"),
                                 QStringLiteral("on")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"),
                                QStringLiteral("off")};
    const QString value = readEntry(group, key).toLower();
    if (yes.contains(value))
        return true;
    if (no.contains(value))
        return false;
    return defaultValue;
}

void ZConfig::writeEntry(const QString &group, const QString &key, const QString &value)
{
    if (!readsBack(group, false) || !readsBack(key, true)) {
        qWarning("ZConfig: refused to write [%s] %s", qUtf8Printable(group), qUtf8Printable(key));
        return;
    }
    QByteArray v = value.toUtf8();
    v.replace('\r', ' ').replace('\n', ' ');
    v = v.trimmed();
    const QByteArray g = group.toUtf8();
    const QByteArray k = key.toUtf8();
    const int line = m_lines.find(g, k);
    if (line >= 0)
        m_lines.setValue(line, v);
    else
        m_lines.add(g, k, v);
    m_changed = true;
}

void ZConfig::writeEntry(const QString &group, const QString &key, bool value)
{
    writeEntry(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool ZConfig::flush()
{
    if (!m_changed)
        return true;
    if (!m_canWrite) {
        qWarning("ZConfig: not overwriting unreadable %s", qUtf8Printable(m_path));
        return false;
    }
    QByteArray out = m_lines.joined(m_bom ? Bom : QByteArray());
    if (!replaceFile(m_path, out))
        return false;
    m_changed = false;
    // From here on this object reads the file as a new one would.
    if (m_bom)
        out.remove(0, Bom.size());
    m_lines.rebase(out);
    return true;
}
