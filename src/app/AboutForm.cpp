// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/AboutForm.h"

#include "handset/ZImage.h"
#include "handset/ZKbMainWidget.h"
#include "handset/ZLabel.h"
#include "handset/ZScrollPanel.h"
#include "handset/ZSeparator.h"

#include "TelvessaVersion.h"
#include "app/ZLng.h"
#include "base/RunState.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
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

constexpr char Platform[] = "Platform: EZX-EM35";
constexpr char Author[] = "Telvessa developers";
constexpr char Contact[] = "Contact: telvessa-dev@example.org";
constexpr char Licence[] = "Free software under the GNU GPL,\n"
                           "version 2 or later";
constexpr char Credits[] = "Player: MPlayer,\n"
                           "ported to the EZX handsets\n"
                           "by the Telvessa developers";

// The desktop's box: its widest, and the room around it and between its parts.
constexpr int DesktopTextWidth = 560;
constexpr int DesktopGap = 16;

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

// The picture of the install root; a missing one leaves the image empty.
ZImage *picture(QWidget *parent, const QString &progDir)
{
    auto *image = new ZImage(parent);
    image->setPixmap(QPixmap(progDir + QLatin1String("/mplayer_big_usr.png")));
    return image;
}

// The handset's screen: fixed places on a scroll panel, the texts beside and under the
// picture in a column of the screen's width.
class HandsetAbout final : public AboutForm
{
public:
    void fill(ZKbMainWidget *box, const QString &progDir, const RunState &) const override
    {
        auto *panel = new ZScrollPanel(box, nullptr, 0, PanelClassId);
        box->setContentWidget(panel);

        QFont bold = QApplication::font();
        bold.setBold(true);

        const auto heading = [box, panel](const QString &text, int y, const QFont *font) {
            auto *label = new ZLabel(text, box, LabelClassId);
            if (font)
                label->setFont(*font);
            label->setFixedWidth(HeadingWidth);
            label->setAlignment(AlignHCenter);
            fitInto(label, QSize(HeadingWidth, LineGap));
            panel->addChild(label, 90, y);
        };
        const auto line = [box, panel](const QString &text, int y, int height) {
            auto *label = new ZLabel(text, box, LabelClassId);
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

        panel->addChild(picture(box, progDir), 10, 10);
        heading(QString::fromLatin1(AboutForm::Title), 10, &bold);
        heading(QStringLiteral("ver. ") + QLatin1String(TELVESSA_VERSION), 35, nullptr);
        heading(QString::fromLatin1(Platform), 60, nullptr);
        separator(100);
        line(QString::fromLatin1(Author), 110, 30);
        line(QString::fromLatin1(Contact), 140, 30);
        line(QString::fromLatin1(Credits), 170, 30);
        separator(200);
        line(QString::fromLatin1(Licence), 210, 30);
    }
};

// The desktop window: the picture and the name over the rest, centred in whatever size the
// window has, the lines wrapped to the width there is and never wider than reads well.
class DesktopAbout final : public AboutForm
{
public:
    void fill(ZKbMainWidget *box, const QString &progDir, const RunState &run) const override
    {
        // The page covers the one below it (the file browser) in the same window.
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        auto *block = new QWidget(content);
        block->setMaximumWidth(DesktopTextWidth);
        auto *grid = new QGridLayout(block);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(DesktopGap);
        grid->setColumnStretch(1, 1);

        QFont title = QApplication::font();
        title.setBold(true);
        title.setPointSizeF(title.pointSizeF() * 1.5);
        const auto text = [block](const QString &words, const QFont *font = nullptr) {
            auto *label = new ZLabel(words, block, LabelClassId);
            label->setWordWrap(true);
            if (font)
                label->setFont(*font);
            return label;
        };
        // The user's language once the file choice has loaded it (the box is opened from
        // there), English before.
        const ZLng english;
        const ZLng &words = run.lng ? *run.lng : english;

        grid->addWidget(picture(block, progDir), 0, 0, 3, 1, Qt::AlignTop);
        grid->addWidget(text(QString::fromLatin1(AboutForm::Title), &title), 0, 1);
        grid->addWidget(
            text(words.LNG_VERSION + QLatin1Char(' ') + QLatin1String(TELVESSA_VERSION)), 1, 1);
        grid->addWidget(text(words.LNG_SUMMARY), 2, 1);
        auto *rule = new QFrame(block);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        grid->addWidget(rule, 3, 0, 1, 2);
        grid->addWidget(text(words.LNG_LICENCE), 4, 0, 1, 2);
        grid->addWidget(text(QString::fromLatin1(Author)), 5, 0, 1, 2);
        grid->addWidget(text(QString::fromLatin1(Contact)), 6, 0, 1, 2);
        grid->addWidget(text(words.LNG_PLAYER), 7, 0, 1, 2);
        grid->setRowMinimumHeight(3, DesktopGap);

        // The block takes all the width up to its widest; what is left goes to both sides.
        auto *columns = new QHBoxLayout(content);
        columns->setContentsMargins(DesktopGap, DesktopGap, DesktopGap, DesktopGap);
        columns->addStretch(1);
        columns->addWidget(block, 1000, Qt::AlignVCenter);
        columns->addStretch(1);
        box->setContentWidget(content);
    }
};

} // namespace

const AboutForm &AboutForm::handset()
{
    static const HandsetAbout form;
    return form;
}

const AboutForm &AboutForm::desktop()
{
    static const DesktopAbout form;
    return form;
}
