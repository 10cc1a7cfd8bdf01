// The baseline of the start-up and memory benchmarks: the least a Qt Widgets program does to
// show one window. Once the window has been painted for the first time it writes the
// CLOCK_MONOTONIC time, in nanoseconds, to the file named by TELVESSA_BENCH_STAMP; then it
// quits, or with --stay waits to be killed.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

class Window final : public QWidget
{
public:
    explicit Window(bool stay)
        : m_stay(stay)
    {
    }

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

private:
    bool m_stay;
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    Window window(stay);
    window.resize(240, 320);
    window.show();
    return app.exec();
}
