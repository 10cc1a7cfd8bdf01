// SPDX-License-Identifier: GPL-2.0-or-later
// The baseline of the start-up and memory benchmarks: the least a Qt Widgets program does to
// show one window. Once the window has been painted for the first time it writes the
// CLOCK_MONOTONIC time, in nanoseconds, to the file named by TELVESSA_BENCH_STAMP; then it
// quits, or with --stay waits to be killed. With --keys PLAYER it starts PLAYER with a pipe as
// its standard input, writes one command line into the pipe on every key release, and waits
// to be killed: the least a Qt program does to turn X key releases into player commands.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

void writeStamp()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *path = std::getenv("TELVESSA_BENCH_STAMP");
    if (!path)
        return;
    if (FILE *f = std::fopen(path, "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
    }
}

// Starts the player with the read end of a new pipe as its standard input; returns the write
// end, or -1.
int startPlayer(const char *player)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(player, "mplayer", "-slave", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    std::signal(SIGPIPE, SIG_IGN);
    return pid > 0 ? fds[1] : -1;
}

class Window final : public QWidget
{
public:
    Window(bool stay, int playerFd) : m_stay(stay), m_playerFd(playerFd) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // After this paint has reached the backing store.
        QTimer::singleShot(0, this, [this] {
            writeStamp();
            if (!m_stay)
                QCoreApplication::quit();
        });
    }

    void keyReleaseEvent(QKeyEvent *event) override
    {
        static const char line[] = "pausing_keep osd\n";
        if (m_playerFd >= 0 && !event->isAutoRepeat())
            (void)!::write(m_playerFd, line, sizeof line - 1);
    }

private:
    bool m_stay;
    int m_playerFd;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool keys = argc > 2 && std::strcmp(argv[1], "--keys") == 0;
    const bool stay = keys || (argc > 1 && std::strcmp(argv[1], "--stay") == 0);
    const int playerFd = keys ? startPlayer(argv[2]) : -1;
    if (keys && playerFd < 0)
        return 1;
    Window window(stay, playerFd);
    window.resize(240, 320);
    window.show();
    return app.exec();
}
