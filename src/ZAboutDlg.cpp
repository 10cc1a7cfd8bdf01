// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAboutDlg.h"

#include "ZImage.h"
#include "ZLabel.h"
#include "ZScrollPanel.h"
#include "ZSeparator.h"
#include "ZSoftKey.h"

#include "TelvessaVersion.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPixmap>
#include <QStringList>

namespace {
constexpr int PanelClassId = 63;
constexpr int LabelClassId = 87;
constexpr int SeparatorClassId = 65;

constexpr int HeadingWidth = 150;
constexpr int TextWidth = 235;
constexpr int SeparatorLength = 220;
constexpr int AlignHCenter = 4;
constexpr int LineGap = 25;
constexpr int SmallestPixelSize = 7;

constexpr char Title[] = "Telvessa";
constexpr char Platform[] = "Platform: EZX-EM35";
constexpr char Author[] = "Telvessa developers";
constexpr char Contact[] = "Contact: telvessa-dev@example.org";
constexpr char Licence[] = "Free software under the GNU GPL,\n"
                           "version 2 or later";
constexpr char Credits[] = "Player: MPlayer,\n"
                           "ported to the EZX handsets\n"
                           "by the Telvessa developers";
// Whether the label's lines fit the place at the label's font: none wider than the place and
// all of them (as the label lays them out) no taller.
bool fits(const ZLabel *label, const QSize &place)
{
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (metrics.horizontalAdvance(line) > place.width())
            return false;
    }
    const int height = label->wordWrap() ? label->heightForWidth(place.width())
                                         : metrics.lineSpacing() * int(lines.size());
    return height <= place.height();
}

// The places are a handset's, made for its small font: with a larger desktop font a text
// would wrap into the one below or be cut. Each text keeps its lines; its font shrinks until
// they fit, and a line still too wide then is elided.
void fitInto(ZLabel *label, const QSize &place)
{
    QFont font = label->font();
    while (!fits(label, place) && QFontInfo(font).pixelSize() > SmallestPixelSize) {
        font.setPixelSize(QFontInfo(font).pixelSize() - 1);
        label->setFont(font);
    }
    if (fits(label, place))
        return;
    const QFontMetrics metrics(font);
    QStringList lines = label->text().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, place.width());
    label->setText(lines.join(QLatin1Char('\n')));
}
} // namespace

ZAboutDialog::ZAboutDialog(QString ProgDir)
{
    setMainWidgetTitle(QString::fromLatin1(Title));

    auto *panel = new ZScrollPanel(this, nullptr, 0, PanelClassId);
    setContentWidget(panel);

    QFont bold = QApplication::font();
    bold.setBold(true);

    const auto heading = [this, panel](const QString &text, int y, const QFont *font) {
        auto *label = new ZLabel(text, this, LabelClassId);
        if (font)
            label->setFont(*font);
        label->setFixedWidth(HeadingWidth);
        label->setAlignment(AlignHCenter);
        fitInto(label, QSize(HeadingWidth, LineGap));
        panel->addChild(label, 90, y);
    };
    const auto line = [this, panel](const QString &text, int y, int height) {
        auto *label = new ZLabel(text, this, LabelClassId);
        label->setAutoResize(true);
        label->setPreferredWidth(TextWidth);
        fitInto(label, QSize(TextWidth, height));
        panel->addChild(label, 10, y);
    };
    const auto separator = [panel](int y) {
        auto *rule = new ZSeparator(nullptr, SeparatorClassId);
        rule->setLength(SeparatorLength);
        panel->addChild(rule, 10, y);
    };

    // A missing picture leaves the image empty; the rest of the box is the same.
    auto *image = new ZImage(this);
    image->setPixmap(QPixmap(ProgDir + QLatin1String("/mplayer_big_usr.png")));
    panel->addChild(image, 10, 10);

    heading(QString::fromLatin1(Title), 10, &bold);
    heading(QStringLiteral("ver. ") + QLatin1String(TELVESSA_VERSION), 35, nullptr);
    heading(QString::fromLatin1(Platform), 60, nullptr);
    separator(100);
    line(QString::fromLatin1(Author), 110, 30);
    line(QString::fromLatin1(Contact), 140, 30);
    line(QString::fromLatin1(Credits), 170, 30);
    separator(200);
    line(QString::fromLatin1(Licence), 210, 30);

    auto *softKey = new ZSoftKey(nullptr, this, this);
    softKey->setText(ZSoftKey::LEFT, QStringLiteral("OK"), 0);
    softKey->setClickedSlot(ZSoftKey::LEFT, this, SLOT(accept()));
    setSoftKey(softKey);
}

ZAboutDialog::~ZAboutDialog() = default;

void ZAboutDialog::windowCloseRequested()
{
    accept();
}
