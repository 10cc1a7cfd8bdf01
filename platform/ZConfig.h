#ifndef ZCONFIG_H
#define ZCONFIG_H

#include <QByteArray>
#include <QString>

// Reads and writes one INI file: "[Group]" headers and "key = value" lines in UTF-8.
//
// Comments (lines starting with '#' or ';'), blank lines and malformed lines are kept but
// ignored on reading. writeEntry() changes only the line of that entry (adding the group or
// the key when missing); flush() then replaces the file atomically, keeping every other byte.
// A file that cannot be read reads as empty; one that cannot be written keeps the written
// values in this object and leaves the file as it was.
class ZConfig
{
public:
    // create is the framework's flag for creating a missing file at once; the file is created
    // on the first flush() with changes in either case.
    ZConfig(const QString &path, bool create = false);
    ~ZConfig();

    ZConfig(const ZConfig &) = delete;
    ZConfig &operator=(const ZConfig &) = delete;

    QString readEntry(const QString &group, const QString &key,
                      const QString &defaultValue = QString()) const;
    // true/false, 1/0, yes/no, on/off in any letter case; the default for anything else.
    bool readBoolEntry(const QString &group, const QString &key, bool defaultValue) const;

    void writeEntry(const QString &group, const QString &key, const QString &value);
    void writeEntry(const QString &group, const QString &key, bool value);

    // Writes pending changes; true when there were none or the file was replaced.
    bool flush();

    QString path() const { return m_path; }

private:
    struct Line;
    int findGroup(const QString &group) const;
    int findKey(const QString &group, const QString &key) const;

    QString m_path;
    QByteArray m_bom;
    QVector<QByteArray> *m_lines;
    bool m_dirty = false;
};

#endif // ZCONFIG_H
