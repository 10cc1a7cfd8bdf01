// Times key releases sent to the playback window against plain write() calls of the same
// command bytes, both into a pipe that a reader thread drains. Also times the "KEY: %x" trace
// that every release prints, to /dev/null and to a drained pipe.
//
// Usage: bench_keys [--rounds N] [--block N]
// Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "ZApplication.h"
#include "korvani.h"

#include <QKeyEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The mapped keys that neither toggle a state nor end the run, with their plain commands.
struct Key
{
    int code;
    const char *command;
};
const Key Keys[] = {
    {0x31, "pausing_keep sub_delay -0.1\n"},   {0x32, "pausing_keep sub_delay 0.1\n"},
    {0x33, "pausing_keep audio_delay -0.1\n"}, {0x34, "pausing_keep audio_delay 0.1\n"},
    {0x1005, "pausing_keep osd\n"},            {0x1012, "pausing_keep seek -60\n"},
    {0x1013, "pausing_keep seek -10\n"},       {0x1014, "pausing_keep seek +60\n"},
    {0x1015, "pausing_keep seek +10\n"},       {0x1016, "pausing_keep volume -1\n"},
    {0x1017, "pausing_keep volume 1\n"},       {0x1032, "pausing_keep frame_step\n"},
    {0x1038, "pausing_keep seek -600\n"},      {0x103a, "pausing_keep seek +600\n"},
    {0x1048, "pausing_keep mute\n"},
};
constexpr int KeyCount = int(sizeof Keys / sizeof *Keys);

double nowUs()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Reads a pipe until its write end closes, counting the bytes and the reads (each read is a
// wake-up of the reader).
class Drain
{
public:
    Drain()
    {
        if (::pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        reader = std::thread([this] {
            char buf[65536];
            ssize_t got;
            while ((got = ::read(fds[0], buf, sizeof buf)) > 0) {
                bytes += size_t(got);
                ++reads;
            }
        });
    }
    ~Drain() { finish(); }
    int writeEnd() const { return fds[1]; }
    size_t readCount() const { return reads; }
    // Closes the write end, waits for the reader and returns the bytes it read.
    size_t finish()
    {
        if (fds[1] >= 0) {
            ::close(fds[1]);
            fds[1] = -1;
            reader.join();
            ::close(fds[0]);
        }
        return bytes;
    }

private:
    int fds[2] = {-1, -1};
    std::thread reader;
    std::atomic<size_t> bytes{0};
    std::atomic<size_t> reads{0};
};

// Points standard output somewhere else for a measurement, and back.
class StdoutTo
{
public:
    explicit StdoutTo(int fd)
    {
        std::fflush(stdout);
        saved = ::dup(1);
        ::dup2(fd, 1);
    }
    ~StdoutTo()
    {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }

private:
    int saved;
};

double timeKeys(QWidget &window, int keys)
{
    const double t0 = nowUs();
    for (int i = 0; i < keys; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Keys[i % KeyCount].code, Qt::NoModifier);
        QApplication::sendEvent(&window, &release);
    }
    return (nowUs() - t0) / keys;
}

// Consumes every key release and does nothing else: what delivery alone costs.
class SwallowKeys final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::KeyRelease; }
};

double timeWrites(int fd, int keys)
{
    const double t0 = nowUs();
    for (int i = 0; i < keys; ++i) {
        const char *command = Keys[i % KeyCount].command;
        if (::write(fd, command, std::strlen(command)) < 0)
            std::abort();
    }
    return (nowUs() - t0) / keys;
}

double timeTrace(int keys)
{
    const double t0 = nowUs();
    for (int i = 0; i < keys; ++i) {
        std::printf("KEY: %x\n", unsigned(Keys[i % KeyCount].code));
        std::fflush(stdout);
    }
    return (nowUs() - t0) / keys;
}

std::string us(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f us", v);
    return buf;
}

void row(const std::string &measure, double value, double baseline, double ratio,
         const std::string &goal, double limit)
{
    const char *verdict = limit <= 0 ? "info" : ratio <= limit ? "met" : "NOT met";
    std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), us(value).c_str(),
                us(baseline).c_str(), ratio, goal.c_str(), verdict);
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 201;
    int block = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--block") == 0)
            block = std::atoi(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ZApplication app(argc, argv);
    Drain channel;
    mfd = channel.writeEnd();
    pid = 0;
    paused = 0;
    menu_mode = 0;
    maxCPU = false;
    MyZDialog window(true);
    ZKbMainWidget bare(3, nullptr, "ZMainWidget", 0);
    SwallowKeys swallow;
    bare.installEventFilter(&swallow);

    const int devNull = ::open("/dev/null", O_WRONLY);
    Drain traceSink;
    size_t blockBytes = 0;
    for (int i = 0; i < block; ++i)
        blockBytes += std::strlen(Keys[i % KeyCount].command);
    size_t blocksSent = 0;

    // Short blocks that take turns, so that both sides of each ratio see the same moment of a
    // busy machine; the figures are medians over the rounds.
    struct Sample
    {
        std::vector<double> keys, writes, trace, delivery, ratio;
        // How often the reader woke up, per 1,000 commands.
        std::vector<double> wakeKeys, wakeWrites;
    };
    const auto measure = [&](Sample &out) {
        for (int r = -2; r < rounds; ++r) { // two rounds of warm-up
            size_t before = channel.readCount();
            const double k = timeKeys(window, block);
            const double wk = double(channel.readCount() - before) * 1000 / block;
            before = channel.readCount();
            const double w = timeWrites(mfd, block);
            const double ww = double(channel.readCount() - before) * 1000 / block;
            const double t = timeTrace(block);
            const double d = timeKeys(bare, block);
            blocksSent += 2;
            if (r < 0)
                continue;
            out.keys.push_back(k);
            out.writes.push_back(w);
            out.trace.push_back(t);
            out.delivery.push_back(d);
            out.ratio.push_back(k / w);
            out.wakeKeys.push_back(wk);
            out.wakeWrites.push_back(ww);
        }
    };

    Sample quiet, piped;
    {
        StdoutTo to(devNull);
        measure(quiet);
    }
    {
        // The trace read by another process, as under a terminal or a log reader.
        StdoutTo to(traceSink.writeEnd());
        measure(piped);
    }
    const bool stillOpen = mfd >= 0;
    mfd = -1;
    const size_t received = channel.finish();
    const size_t expected = blocksSent * blockBytes;

    for (const Sample *sample : {&quiet, &piped}) {
        std::fprintf(stderr,
                     "keys (stdout %s): release %.3f us, write %.3f us, trace %.3f us, "
                     "delivery %.3f us, "
                     "ratio %.2f; reader woke %.0f times per 1,000 releases, %.0f per 1,000 "
                     "writes; %d rounds of %d\n",
                     sample == &quiet ? "/dev/null" : "a pipe", median(sample->keys),
                     median(sample->writes), median(sample->trace), median(sample->delivery),
                     median(sample->ratio),
                     median(sample->wakeKeys), median(sample->wakeWrites), rounds, block);
    }
    if (!stillOpen || received != expected) {
        std::fprintf(stderr, "bench_keys: the channel got %zu bytes, %zu expected\n", received,
                     expected);
        return 1;
    }

    const double writes = median(quiet.writes);
    row("Key release (stdout to /dev/null) vs write()", median(quiet.keys), writes,
        median(quiet.ratio), "<= 2x", 2.0);
    row("  trace printf+fflush to /dev/null vs write()", median(quiet.trace), writes,
        median(quiet.trace) / writes, "-", 0);
    row("  delivery alone (a filter that only consumes the release) vs write()",
        median(quiet.delivery), writes, median(quiet.delivery) / writes, "-", 0);
    std::vector<double> withoutTrace;
    for (size_t i = 0; i < quiet.keys.size(); ++i)
        withoutTrace.push_back((quiet.keys[i] - quiet.trace[i]) / quiet.writes[i]);
    row("  key release less its trace vs write()", median(quiet.keys) - median(quiet.trace),
        writes, median(withoutTrace), "-", 0);
    const double pipedWrites = median(piped.writes);
    row("  trace printf+fflush to a drained pipe vs write()", median(piped.trace), pipedWrites,
        median(piped.trace) / pipedWrites, "-", 0);
    row("  key release (stdout a drained pipe) vs write()", median(piped.keys), pipedWrites,
        median(piped.ratio), "-", 0);
    return 0;
}
