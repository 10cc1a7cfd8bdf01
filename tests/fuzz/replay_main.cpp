// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds saved inputs to a fuzz target without libFuzzer, so that any compiler can build it and
// every test run replays the corpus: each argument is a file, or a folder whose files are all
// fed, in name order. Each input runs in a child process of its own, so that one that aborts
// (a broken check, a sanitizer report) does not hide the others; the driver fails when any
// input failed, or when it was given none.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// True when the target came through the input.
bool feed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const qint64 size = bytes.size();
    std::fprintf(stderr, "%s (%lld bytes)\n", qUtf8Printable(path), size);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                               size_t(bytes.size()));
        std::exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The children's temporary files go here, and with it even when a child aborts.
    const QTemporaryDir scratch;
    if (!scratch.isValid() || !qputenv("TMPDIR", QFile::encodeName(scratch.path())))
        return 1;
    LLVMFuzzerInitialize(&argc, &argv);
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (!QFileInfo(arg).isDir()) {
            inputs << arg;
            continue;
        }
        const QDir dir(arg);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            inputs << dir.filePath(name);
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no inputs given\n");
        return 1;
    }
    QStringList failed;
    for (const QString &input : std::as_const(inputs)) {
        if (!feed(input))
            failed << input;
    }
    for (const QString &input : std::as_const(failed))
        std::fprintf(stderr, "FAILED: %s\n", qUtf8Printable(input));
    const qint64 passed = inputs.size() - failed.size();
    const qint64 total = inputs.size();
    std::fprintf(stderr, "%lld of %lld inputs passed\n", passed, total);
    return failed.isEmpty() ? 0 : 1;
}
