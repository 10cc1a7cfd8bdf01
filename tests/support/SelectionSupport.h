// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SELECTIONSUPPORT_H
#define SELECTIONSUPPORT_H

// Shared by the file selection tests: fixture trees, list contents, captured debug lines and the
// test entry.

#include "handset/ZApplication.h"
#include "handset/ZListBox.h"
#include "handset/ZSettingItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace SelectionSupport {

// Writes content to path, creating the folders on the way.
inline bool writeFile(const QString &path, const QByteArray &content = QByteArray())
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates entries under root: a name ending in "/" is a folder, any other an empty file.
inline bool makeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        const bool made = entry.endsWith(QLatin1Char('/')) ? QDir().mkpath(path) : writeFile(path);
        if (!made)
            return false;
    }
    return true;
}

// The first line of each entry's text, in list order.
inline QStringList texts(const ZListBox &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->getSubItemText(1, 0);
    return result;
}

// The index of the first entry whose text is text, or -1.
inline int indexOf(const ZListBox &list, const QString &text)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->getSubItemText(1, 0) == text)
            return i;
    }
    return -1;
}

// Makes the process obey file modes as any user does: root otherwise reads and lists every
// folder whatever its mode. It gives up the two capabilities that override file modes for
// good, so only tests on files of their own should run after it in the same process.
// Returns false when the process still overrides file modes.
inline bool obeyFileModes()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const __u32 keep = ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    data[0].effective &= keep;
    data[0].permitted &= keep;
    data[0].inheritable &= keep;
    return syscall(SYS_capset, &header, data) == 0;
}

// Collects the debug lines written while it lives; warnings still reach the test log.
class MessageCapture final
{
public:
    MessageCapture()
    {
        s_lines = &m_lines;
        s_previous = qInstallMessageHandler(handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        if (type == QtDebugMsg && s_lines)
            s_lines->append(msg);
        else if (s_previous)
            s_previous(type, context, msg);
    }

    QStringList m_lines;
    inline static QStringList *s_lines = nullptr;
    inline static QtMessageHandler s_previous = nullptr;
};

// The first top-level widget of type T that is shown, or null.
template <typename T> T *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace SelectionSupport

// The program's application object is a ZApplication; the tests run under one too.
#define SELECTION_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        ZApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#endif // SELECTIONSUPPORT_H
