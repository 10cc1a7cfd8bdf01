#include "ZConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
// Settings and language files are a few kilobytes; anything far beyond is not one of ours.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// UTF-8 to text keeping a U+FEFF at the start: QString::fromUtf8 would drop it silently, so a
// name or value beginning with one would read back different from what was written.
QString fromUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

struct Line
{
    QByteArray text; // without its line end
    QByteArray eol;  // "\n", "\r\n", or empty on a last line that has none
};

template <typename F> void forEachLine(const QByteArray &content, F f)
{
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = content.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.text = content.mid(start);
            start = content.size();
        } else {
            line.text = content.mid(start, end - start);
            line.eol = "\n";
            start = end + 1;
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.eol = "\r\n";
            }
        }
        f(line);
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

struct Parsed
{
    enum Kind { Other, Header, BrokenHeader, Entry } kind = Other;
    QString name; // the group of a header, the key of an entry
    QString value;
    qsizetype valueStart = 0; // byte range of the value within the line
    qsizetype valueEnd = 0;
};

Parsed parse(const QByteArray &text)
{
    Parsed p;
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.startsWith('#') || t.startsWith(';'))
        return p;
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        p.kind = close < 0 ? Parsed::BrokenHeader : Parsed::Header;
        p.name = fromUtf8(t.mid(1, close - 1).trimmed());
        return p;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return p;
    const QByteArray key = text.left(eq).trimmed();
    if (key.isEmpty())
        return p;
    p.kind = Parsed::Entry;
    p.name = fromUtf8(key);
    qsizetype s = eq + 1;
    qsizetype e = text.size();
    while (s < e && isBlank(text[s]))
        ++s;
    while (e > s && isBlank(text[e - 1]))
        --e;
    p.valueStart = s;
    p.valueEnd = e;
    p.value = fromUtf8(text.mid(s, e - s));
    return p;
}

// Whether a name written into the file reads back as the same group or key.
bool readsBack(const QString &name, bool isKey)
{
    const QByteArray b = name.toUtf8();
    if (b.isEmpty() || b.trimmed() != b || b.contains('\n') || b.contains('\r'))
        return false;
    if (!isKey)
        return !b.contains(']');
    return !b.contains('=') && !b.startsWith('#') && !b.startsWith(';') && !b.startsWith('[');
}

QByteArray entryLine(const QString &key, const QString &value, const QByteArray &eol)
{
    return key.toUtf8() + (value.isEmpty() ? " =" : " = " + value.toUtf8()) + eol;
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
    load(content);
}

ZConfig::~ZConfig() = default;

void ZConfig::load(const QByteArray &content)
{
    m_content = content;
    m_values.clear();
    m_entryLine.clear();
    m_groupEnd.clear();
    int index = 0;
    bool inGroup = false;
    QString group;
    forEachLine(content, [&](const Line &line) {
        const Parsed p = parse(line.text);
        if (p.kind == Parsed::Header) {
            inGroup = true;
            group = p.name;
            m_groupEnd[group] = index;
        } else if (p.kind == Parsed::BrokenHeader) {
            inGroup = false;
        } else if (p.kind == Parsed::Entry && inGroup) {
            m_values[group][p.name] = p.value;
            m_entryLine[group][p.name] = index;
            m_groupEnd[group] = index;
        }
        ++index;
    });
}

QString ZConfig::readEntry(const QString &group, const QString &key,
                           const QString &defaultValue) const
{
    const auto g = m_values.constFind(group);
    if (g == m_values.cend())
        return defaultValue;
    const auto v = g->constFind(key);
    return v == g->cend() ? defaultValue : *v;
}

bool ZConfig::readBoolEntry(const QString &group, const QString &key, bool defaultValue) const
{
    static const QStringList yes{"true", "1", "yes", "on"};
    static const QStringList no{"false", "0", "no", "off"};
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
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    v = fromUtf8(v.toUtf8().trimmed());
    m_values[group][key] = v;
    for (Pending &p : m_pending) {
        if (p.group == group && p.key == key) {
            p.value = v;
            return;
        }
    }
    m_pending.append({group, key, v});
}

void ZConfig::writeEntry(const QString &group, const QString &key, bool value)
{
    writeEntry(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QByteArray ZConfig::rewritten() const
{
    // New lines follow the file's own line ends.
    const qsizetype firstEol = m_content.indexOf('\n');
    const QByteArray eol = firstEol > 0 && m_content[firstEol - 1] == '\r' ? "\r\n" : "\n";

    QHash<int, QByteArray> replace;    // line -> its new value
    QMap<int, QByteArray> insertAfter; // line -> entries added after it
    QStringList newGroups;
    QHash<QString, QByteArray> newGroupLines;
    for (const Pending &p : m_pending) {
        const int line = m_entryLine.value(p.group).value(p.key, -1);
        if (line >= 0)
            replace.insert(line, p.value.toUtf8());
        else if (m_groupEnd.contains(p.group))
            insertAfter[m_groupEnd.value(p.group)] += entryLine(p.key, p.value, eol);
        else {
            if (!newGroupLines.contains(p.group))
                newGroups.append(p.group);
            newGroupLines[p.group] += entryLine(p.key, p.value, eol);
        }
    }

    QByteArray out = m_bom ? Bom : QByteArray();
    out.reserve(out.size() + m_content.size() + 256);
    int index = 0;
    forEachLine(m_content, [&](const Line &line) {
        const auto r = replace.constFind(index);
        if (r == replace.cend()) {
            out += line.text;
        } else {
            const Parsed p = parse(line.text);
            out += line.text.left(p.valueStart);
            // "key =" gets "key = value", not "key =value".
            if (p.valueStart == p.valueEnd && p.valueStart >= 2 &&
                line.text[p.valueStart - 1] == '=' && isBlank(line.text[p.valueStart - 2]))
                out += ' ';
            out += *r + line.text.mid(p.valueEnd);
        }
        const auto ins = insertAfter.constFind(index);
        if (ins == insertAfter.cend()) {
            out += line.eol;
        } else {
            out += line.eol.isEmpty() ? eol : line.eol;
            out += *ins;
        }
        ++index;
    });

    for (const QString &group : newGroups) {
        if (!m_content.isEmpty() || group != newGroups.first()) {
            if (!out.endsWith('\n'))
                out += eol;
            if (!out.endsWith(eol + eol))
                out += eol;
        }
        out += '[' + group.toUtf8() + ']' + eol + newGroupLines.value(group);
    }
    return out;
}

bool ZConfig::flush()
{
    if (m_pending.isEmpty())
        return true;
    if (!m_canWrite) {
        qWarning("ZConfig: not overwriting unreadable %s", qUtf8Printable(m_path));
        return false;
    }
    const QByteArray out = rewritten();
    if (!replaceFile(m_path, out))
        return false;
    m_pending.clear();
    load(m_bom ? out.mid(Bom.size()) : out);
    return true;
}
