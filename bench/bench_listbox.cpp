// SPDX-License-Identifier: GPL-2.0-or-later
// Peak memory of a shown file browser listing a large folder, against a plain QListWidget of
// the same names, each in a fresh child process: the growth of the peak resident size from a
// shown, empty list to the painted list, per entry and above the names' own UTF-8 bytes. Also
// what the browser's process holds once the list is gone.
//
// Usage: bench_listbox FOLDERS_DIR [--reps N]
// Lists FOLDERS_DIR/entries-1000000 (made by bench_listing). Prints tab-separated rows: row,
// measure, value, baseline, ratio, goal, verdict.
#include "app/FileBrowser.h"
#include "base/DirListing.h"
#include "handset/ZApplication.h"
#include "proc_status.h"

#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Must match the name that bench_listing gives its largest folder; main also adds ".ready" to this
// path to find that folder's marker.
const char FolderName[] = "entries-1000000";

// Scans the settings line by line and looks only at how each line starts, not at its section, so a
// later match replaces an earlier one. "Audio=*.mp3 *.ogg" yields "*.mp3 *.ogg", and an "=" inside
// the value is kept. When the file can't be opened, the result is a single space.
QString shippedPatterns()
{
    QString audio;
    QString video;
    FILE *ini = std::fopen(BENCH_SETTINGS, "r");
    char line[1024];
    while (ini && std::fgets(line, sizeof line, ini)) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1String("Audio")))
            audio = text.section(QLatin1Char('='), 1).trimmed();
        else if (text.startsWith(QLatin1String("Video")))
            video = text.section(QLatin1Char('='), 1).trimmed();
    }
    if (ini)
        std::fclose(ini);
    return audio + QLatin1Char(' ') + video;
}

// The names the list shows, by the same lister the browser uses.
std::vector<std::string> listedNames(const std::string &dir, const QString &patterns)
{
    DirListing listing;
    listing.list(QByteArray::fromStdString(dir), NamePatterns(patterns), false);
    std::vector<std::string> names;
    names.reserve(size_t(listing.size()));
    for (int i = 0; i < listing.size(); ++i)
        names.emplace_back(listing.name(i));
    return names;
}

// Child: prints "peak-before peak-after rss-after-gone" in kB.
int child(const std::string &mode, const std::string &dir, const std::string &empty, int argc,
          char **argv)
{
    ZApplication app(argc, argv);
    const QString patterns = shippedPatterns();
    std::string data = BENCH_SETTINGS;
    // Keeps the trailing slash: "/a/b.ini" becomes "/a/".
    data.erase(data.rfind('/') + 1);
    long before = 0;
    long after = 0;
    if (mode == "browser") {
        auto fb = std::make_unique<FileBrowser>(patterns, QString::fromStdString(data),
                                                QStringLiteral("%I%M"), nullptr, 0,
                                                QByteArray::fromStdString(empty));
        fb->resize(240, 320);
        fb->show();
        QCoreApplication::processEvents();
        // VmHWM is a high-water mark and doesn't fall when memory is freed, so this reading has to
        // come after the window is shown and its events are handled; otherwise the start-up cost
        // would count as listing growth.
        before = bench::statusKb("self", "VmHWM");
        fb->setDir(QString::fromStdString(dir));
        fb->repaint();
        QCoreApplication::processEvents();
        after = bench::statusKb("self", "VmHWM");
        // The browser must be destroyed before the trim and the last reading below, which measure
        // what remains without it.
        fb.reset();
    } else {
        QListWidget list;
        list.resize(240, 320);
        list.show();
        QCoreApplication::processEvents();
        before = bench::statusKb("self", "VmHWM");
        // The ".." stands in for the browser's back entry, so that both lists hold the same number
        // of rows.
        QStringList texts{QStringLiteral("..")};
        for (const std::string &name : listedNames(dir, patterns))
            texts << QString::fromStdString(name);
        list.addItems(texts);
        list.repaint();
        QCoreApplication::processEvents();
        after = bench::statusKb("self", "VmHWM");
    }
    // Hands freed heap pages back to the kernel; without this, VmRSS would still count memory that
    // the allocator merely keeps for reuse.
    malloc_trim(0);
    std::printf("%ld %ld %ld\n", before, after, bench::statusKb("self", "VmRSS"));
    return 0;
}

struct Figures
{
    double growthKb = 0;
    double goneKb = 0;
    // A peak reading too; it serves as the baseline for goneKb.
    double beforeKb = 0;
};

// Runs this same program again through exec, so each measurement starts with a peak of its own
// instead of inheriting an earlier one. Returns false when the pipe fails, the three numbers don't
// arrive or the child exits with an error; in the last case out has already been filled.
bool runChild(const char *self, const std::string &mode, const std::string &dir,
              const std::string &empty, Figures &out)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execl(self, self, "--child", mode.c_str(), dir.c_str(), empty.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[128] = {};
    // One read is enough for the child's single short line. It blocks until the line arrives or
    // the child ends, and the spare zero byte terminates the text for sscanf.
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    long before = 0;
    long after = 0;
    long gone = 0;
    if (n <= 0 || std::sscanf(buf, "%ld %ld %ld", &before, &after, &gone) != 3)
        return false;
    out.growthKb = double(after - before);
    out.beforeKb = double(before);
    out.goneKb = double(gone);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes a copy because it sorts; v must not be empty. {5, 1, 3} gives 3 and {4, 1, 3, 2} gives
// 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A limit of 0 marks a row as information only; a ratio equal to the limit still counts as met.
void row(const std::string &measure, const std::string &value, const std::string &baseline,
         double ratio, const std::string &goal, double limit)
{
    const char *verdict = limit <= 0 ? "info" : ratio <= limit ? "met" : "NOT met";
    std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), value.c_str(),
                baseline.c_str(), ratio, goal.c_str(), verdict);
}

std::string fmt(const char *format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

int main(int argc, char **argv)
{
    // Tested before anything else, since a child's first argument would otherwise be taken for the
    // folders' root.
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3], argv[4], argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listbox FOLDERS_DIR [--reps N]\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string dir = root + "/" + FolderName;
    const std::string empty = root + "/empty";
    // bench_listing creates the marker after the last entry, so a half-made folder is refused.
    if (::access((dir + ".ready").c_str(), F_OK) != 0) {
        std::fprintf(stderr, "bench_listbox: run bench_listing first to make %s\n", dir.c_str());
        return 1;
    }
    const int reps = argc > 3 && std::strcmp(argv[2], "--reps") == 0 ? std::atoi(argv[3]) : 3;
    char self[4096] = {};
    // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;

    std::vector<double> browser;
    std::vector<double> widget;
    std::vector<double> gone;
    std::vector<double> start;
    // Browser and widget runs alternate, and one failed child ends the benchmark before any row is
    // printed.
    for (int r = 0; r < reps; ++r) {
        Figures b;
        Figures w;
        if (!runChild(self, "browser", dir, empty, b) ||
            !runChild(self, "qlistwidget", dir, empty, w)) {
            std::fprintf(stderr, "bench_listbox: a child failed\n");
            return 1;
        }
        browser.push_back(b.growthKb);
        widget.push_back(w.growthKb);
        gone.push_back(b.goneKb);
        start.push_back(b.beforeKb);
    }

    const std::vector<std::string> names = listedNames(dir, shippedPatterns());
    double nameBytes = 2; // the back entry
    for (const std::string &name : names)
        nameBytes += double(name.size());
    const double entries = double(names.size() + 1);
    // Growth of 100,000 kB over 1,000,000 entries is 102.4 B each; with names averaging 20 B, 82.4
    // B remain above them, a ratio of 0.69 to the 120 B goal.
    const double perEntry = median(browser) * 1024 / entries;
    const double namesPerEntry = nameBytes / entries;
    const double above = perEntry - namesPerEntry;
    std::fprintf(stderr, "listbox: %.0f entries, browser +%.0f kB, QListWidget +%.0f kB\n", entries,
                 median(browser), median(widget));

    row("Memory 1,000,000 entries: browser peak RSS growth per entry above its name",
        fmt("%.1f B", above), fmt("names %.1f B", namesPerEntry), above / 120, "<= 120 B", 1.0);
    row("  browser vs QListWidget of the same names, peak RSS growth",
        fmt("%.1f MB", median(browser) / 1024), fmt("%.1f MB", median(widget) / 1024),
        median(browser) / median(widget), "-", 0);
    row("  browser gone: RSS vs before listing", fmt("%.1f MB", median(gone) / 1024),
        fmt("%.1f MB", median(start) / 1024), median(gone) / median(start), "-", 0);
    return 0;
}
