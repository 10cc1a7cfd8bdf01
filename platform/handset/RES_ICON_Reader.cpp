// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/RES_ICON_Reader.h"

#include "handset/PngPicture.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>

// Links the library's resources in: nothing else refers to them, so a static library would
// otherwise drop them. Q_INIT_RESOURCE must not be used inside a namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace {

constexpr int IconSize = 20;
const char GenericIcon[] = "multimedia_small";

QString stem(const QString &name)
{
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot > 0 ? name.left(dot) : name;
}

QPixmap loadShipped(const QString &stemName)
{
    if (stemName.isEmpty() || stemName.contains(QLatin1Char('/')))
        return {};
    return pngPicture(QStringLiteral(":/telvessa/icons/") + stemName + QStringLiteral(".png"));
}

// A plain page, for when not even the generic picture could be loaded.
QPixmap placeholder()
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRect(4, 2, 12, 16);
    return pixmap;
}

QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> icons;
    return icons;
}

// Pixmaps must not outlive the application object.
void dropCache()
{
    cache().clear();
}

} // namespace

RES_ICON_Reader::RES_ICON_Reader()
{
    static const bool initialised = (initIconResources(), true);
    Q_UNUSED(initialised);
}

RES_ICON_Reader::~RES_ICON_Reader() = default;

QPixmap RES_ICON_Reader::getIcon(const QString &name, bool large)
{
    Q_UNUSED(large);
    auto &icons = cache();
    const auto found = icons.constFind(name);
    if (found != icons.constEnd())
        return *found;

    QPixmap pixmap = loadShipped(stem(name));
    if (pixmap.isNull() && name != QLatin1String(GenericIcon))
        pixmap = getIcon(QLatin1String(GenericIcon));
    if (pixmap.isNull())
        pixmap = placeholder();
    if (icons.isEmpty())
        qAddPostRoutine(dropCache);
    icons.insert(name, pixmap);
    return pixmap;
}
