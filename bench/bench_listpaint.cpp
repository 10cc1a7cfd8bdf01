// SPDX-License-Identifier: GPL-2.0-or-later
// The baseline of the visible-browser benchmark: the least a Qt Widgets program does to show a
// folder. It lists DIR with the floor lister of lister.h (sub-folders and the files that the
// patterns match, sorted), then shows one window of the browser's size and paints the first
// screenful of names, folders first; it stays until killed.
//
// Usage: bench_listpaint DIR PATTERN...
#include "lister.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Window final : public QWidget
{
public:
    explicit Window(const bench::FloorListing &listing) : m_listing(listing) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        const int line = fontMetrics().height() + 4;
        const size_t shown = std::min(m_listing.size(), size_t(height() / line + 1));
        for (size_t i = 0; i < shown; ++i) {
            painter.drawText(QRect(4, int(i) * line, width() - 8, line), Qt::AlignVCenter,
                             QString::fromUtf8(m_listing.entry(i)));
        }
    }

private:
    const bench::FloorListing &m_listing;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_listpaint DIR PATTERN...\n");
        return 2;
    }
    const bench::Suffixes patterns(std::vector<std::string>(argv + 2, argv + argc));
    bench::FloorListing listing;
    if (!listing.list(argv[1], patterns))
        return 1;
    Window window(listing);
    window.resize(240, 320);
    window.show();
    return app.exec();
}
