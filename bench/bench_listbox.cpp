// Times filling a ZListBox the way the file browser does: N entries appended one by one with
// insertItem(item, -1), one more put on top with insertItem(item, 0), then the first layout
// and paint of the shown list. Usage: bench_listbox [N ...] (default 10000 100000).
#include "RES_ICON_Reader.h"
#include "ZApplication.h"
#include "ZListBox.h"
#include "ZSettingItem.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace {

void fill(ZListBox &list, int entries)
{
    RES_ICON_Reader icons;
    const QPixmap folder = icons.getIcon(QStringLiteral("fm_folder_small.k"), false);
    for (int i = 0; i < entries; ++i) {
        auto *item = new ZSettingItem(&list, QStringLiteral("%I%M"));
        item->setPixmap(0, folder);
        item->appendSubItem(1, QStringLiteral("entry %1.mp3").arg(i), false);
        list.insertItem(item, -1, true);
    }
    auto *back = new ZSettingItem(&list, QStringLiteral("%I%M"));
    back->setPixmap(0, icons.getIcon(QStringLiteral("gen_back_to_arrw_small.k"), false));
    back->appendSubItem(1, QStringLiteral(".."), false);
    list.insertItem(back, 0, true);
    list.setCurrentItem(1);
}

} // namespace

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    QTextStream out(stdout);
    ZListBox list(QStringLiteral("%I%M"), nullptr, 0, 40);
    list.resize(240, 272);
    list.show();
    QCoreApplication::processEvents();
    for (const int entries : sizes) {
        list.clear();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        fill(list, entries);
        const qint64 inserted = timer.nsecsElapsed();
        list.repaint();
        QCoreApplication::processEvents();
        const qint64 shown = timer.nsecsElapsed();
        out << entries << " entries: insert " << inserted / 1000000.0 << " ms, shown after "
            << shown / 1000000.0 << " ms\n";
        out.flush();
    }
    return 0;
}
