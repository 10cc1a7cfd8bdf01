// SPDX-License-Identifier: GPL-2.0-or-later
// Times FileBrowser::setDir on generated folders of 10,000, 100,000 and 1,000,000 entries
// against the floor of lister.h (the least a listing needs, done the cheapest way: batched
// directory reads, packed names, a suffix test on a number, a radix sort by 8 bytes at a
// time), with the 23 patterns of the shipped settings file.
//
// Usage: bench_listing FOLDERS_DIR [--reps N]
// The folders are made under FOLDERS_DIR on the first run and kept for later ones. Prints
// tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "app/FileBrowser.h"
#include "core/ZConfig.h"
#include "handset/ZApplication.h"
#include "lister.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int Sizes[] = {10000, 100000, 1000000};

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string folderPath(const std::string &root, int entries)
{
    return root + "/entries-" + std::to_string(entries);
}

// Names in the shape of a media card: one entry in ten a folder, most files audio or video,
// some other files; mixed letter case and a few hidden names, created out of name order.
std::string entryName(int i, bool &isFolder)
{
    static const char *const words[] = {"Zebra", "alpha", "Mango", "delta", "Echo",   "bravo",
                                        "Kilo",  "lima",  "_misc", "Oscar", "quebec", "Tango"};
    const unsigned h = unsigned(i) * 2654435761u;
    const char *word = words[(h >> 8) % (sizeof words / sizeof *words)];
    char name[96];
    isFolder = i % 10 == 0;
    const char *hidden = (h >> 4) % 97 == 0 ? "." : "";
    if (isFolder) {
        std::snprintf(name, sizeof name, "%s%s Album %06d", hidden, word, i);
    } else {
        // Mostly endings of the shipped patterns, in both letter cases, and some others.
        static const char *const endings[] = {".mp3", ".MP3", ".ogg",  ".flac", ".m4a", ".avi",
                                              ".mp4", ".mkv", ".webm", ".mpeg", ".txt", ".jpg",
                                              ".nfo", ".mp3", ".opus", ".mov"};
        std::snprintf(name, sizeof name, "%s%s - Track %06d%s", hidden, word, i,
                      endings[(h >> 16) % 16]);
    }
    return name;
}

bool makeFolder(const std::string &root, int entries)
{
    const std::string dir = folderPath(root, entries);
    const std::string ready = dir + ".ready";
    if (::access(ready.c_str(), F_OK) == 0)
        return true;
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0 || ::mkdir(dir.c_str(), 0755) != 0)
        return false;
    for (int i = 0; i < entries; ++i) {
        bool isFolder = false;
        const std::string path = dir + "/" + entryName(i, isFolder);
        if (isFolder) {
            if (::mkdir(path.c_str(), 0755) != 0)
                return false;
        } else {
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd < 0)
                return false;
            ::close(fd);
        }
    }
    const int fd = ::open(ready.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A plain C lister, for comparison with the floor: readdir, the entry's type, the suffix test,
// every name in its own allocation and a qsort with strcmp. Returns the entries kept.
size_t plainCList(const std::string &path, const bench::Suffixes &patterns)
{
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return 0;
    std::vector<char *> folders, files;
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (e->d_type == DT_DIR)
            folders.push_back(::strdup(name));
        else if (e->d_type == DT_REG && patterns.matches(name, std::strlen(name)))
            files.push_back(::strdup(name));
    }
    ::closedir(dir);
    const auto byName = [](const void *a, const void *b) {
        return std::strcmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
    };
    std::qsort(folders.data(), folders.size(), sizeof(char *), byName);
    std::qsort(files.data(), files.size(), sizeof(char *), byName);
    const size_t kept = folders.size() + files.size();
    for (char *name : folders)
        std::free(name);
    for (char *name : files)
        std::free(name);
    return kept;
}

void row(const std::string &measure, const std::string &value, const std::string &baseline,
         double ratio, const std::string &goal, double limit)
{
    const char *verdict = limit <= 0 ? "info" : ratio <= limit ? "met" : "NOT met";
    std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), value.c_str(),
                baseline.c_str(), ratio, goal.c_str(), verdict);
}

std::string ms(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.3f ms" : "%.1f ms", v);
    return buf;
}

std::string thousands(int n)
{
    std::string s = std::to_string(n);
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(size_t(i), ",");
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listing FOLDERS_DIR [--reps N]\n");
        return 2;
    }
    ::mkdir(argv[1], 0755);
    char *absolute = ::realpath(argv[1], nullptr);
    if (!absolute) {
        std::perror(argv[1]);
        return 1;
    }
    // The working folder changes below.
    const std::string root = absolute;
    std::free(absolute);
    int repsOverride = 0;
    if (argc > 3 && std::strcmp(argv[2], "--reps") == 0)
        repsOverride = std::atoi(argv[3]);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    for (const int n : Sizes) {
        if (!makeFolder(root, n)) {
            std::fprintf(stderr, "bench_listing: cannot make the %d-entry folder under %s\n", n,
                         root.c_str());
            return 1;
        }
    }
    const std::string empty = root + "/empty";
    ::mkdir(empty.c_str(), 0755);
    const std::string installRoot = root + "/root/";
    ::mkdir(installRoot.c_str(), 0755);
    // The shipped settings: the browser reads its icon patterns from them.
    const std::string ini = installRoot + "Telvessa.ini";
    std::system(("cp '" BENCH_SETTINGS "' '" + ini + "'").c_str());
    // The browser lists the working folder on construction; keep that one small.
    if (::chdir(empty.c_str()) != 0)
        return 1;

    ZApplication app(argc, argv);
    QString shipped;
    {
        ZConfig cfg(QString::fromStdString(ini), false);
        shipped = cfg.readEntry(QStringLiteral("Main"), QStringLiteral("Audio")) +
                  QLatin1Char(' ') + cfg.readEntry(QStringLiteral("Main"), QStringLiteral("Video"));
    }
    if (shipped.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() != 23) {
        std::fprintf(stderr, "bench_listing: %s does not hold the 23 shipped patterns\n",
                     BENCH_SETTINGS);
        return 1;
    }
    FileBrowser browser(shipped, QString::fromStdString(installRoot), QStringLiteral("%I%M"),
                        nullptr, 0);
    std::vector<std::string> patternList;
    for (const QString &p : shipped.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        patternList.push_back(p.toStdString());
    const bench::Suffixes patterns(patternList);

    // Page cache and allocator warm for both, and the two listings checked against each other.
    for (int s = 0; s < 3; ++s) {
        const std::string dir = folderPath(root, Sizes[s]);
        bench::FloorListing expected;
        for (int w = 0; w < 2; ++w) {
            expected = bench::FloorListing();
            expected.list(dir, patterns);
        }
        browser.setDir(QString::fromStdString(dir));
        const int shouldShow = 1 + int(expected.folders() + expected.files());
        if (browser.count() != shouldShow) {
            std::fprintf(stderr, "bench_listing: %d entries: browser lists %d, floor %d\n",
                         Sizes[s], browser.count(), shouldShow);
            return 1;
        }
    }

    // The sizes take turns within each round, so that a slow phase of the machine falls on all
    // of them alike.
    const int reps = repsOverride > 0 ? repsOverride : 7;
    std::vector<double> tBrowser[3];
    std::vector<double> tFloor[3];
    std::vector<double> tPlainC; // 1,000,000 entries only
    for (int r = 0; r < reps; ++r) {
        for (int s = 0; s < 3; ++s) {
            const std::string dir = folderPath(root, Sizes[s]);
            // From an empty list each time, so that freeing the previous listing is not timed.
            browser.setDir(QString::fromStdString(empty));
            QCoreApplication::processEvents();
            // The store's memory is handed back between listings, as when the dialog closes.
            malloc_trim(0);
            double t0 = nowMs();
            browser.setDir(QString::fromStdString(dir));
            tBrowser[s].push_back(nowMs() - t0);
            QCoreApplication::processEvents();

            bench::FloorListing floor;
            t0 = nowMs();
            floor.list(dir, patterns);
            tFloor[s].push_back(nowMs() - t0);
            if (floor.files() == 0)
                return 1;
            if (s == 2) {
                t0 = nowMs();
                const size_t kept = plainCList(dir, patterns);
                tPlainC.push_back(nowMs() - t0);
                if (kept != floor.folders() + floor.files())
                    return 1;
            }
        }
    }
    double medianBrowser[3];
    double medianFloor[3];
    for (int s = 0; s < 3; ++s) {
        medianBrowser[s] = median(tBrowser[s]);
        medianFloor[s] = median(tFloor[s]);
        std::fprintf(stderr, "listing %d: setDir %.3f ms, floor %.3f ms (%d reps)\n", Sizes[s],
                     medianBrowser[s], medianFloor[s], reps);
    }

    for (int s = 0; s < 3; ++s) {
        row("Listing " + thousands(Sizes[s]) + " entries, 23 patterns: setDir vs floor",
            ms(medianBrowser[s]), ms(medianFloor[s]), medianBrowser[s] / medianFloor[s], "<= 1.0x",
            1.0);
    }
    row("Listing growth: setDir 1,000,000 vs setDir 100,000", ms(medianBrowser[2]),
        ms(medianBrowser[1]), medianBrowser[2] / medianBrowser[1], "<= 11x", 11.0);
    // What the file system and the sort alone make of the same growth.
    row("  floor 1,000,000 vs floor 100,000", ms(medianFloor[2]), ms(medianFloor[1]),
        medianFloor[2] / medianFloor[1], "-", 0.0);
    row("  floor 1,000,000 vs a plain C lister (readdir, strdup, qsort)", ms(medianFloor[2]),
        ms(median(tPlainC)), medianFloor[2] / median(tPlainC), "-", 0.0);
    return 0;
}
