#include "ZAboutDlg.h"

#include "ZImage.h"
#include "ZLabel.h"
#include "ZScrollPanel.h"
#include "ZSeparator.h"
#include "ZSoftKey.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>

namespace {
constexpr int PanelClassId = 63;
constexpr int LabelClassId = 87;
constexpr int SeparatorClassId = 65;

constexpr int HeadingWidth = 150;
constexpr int TextWidth = 235;
constexpr int SeparatorLength = 220;
constexpr int AlignHCenter = 4;

constexpr char Title[] = "Telvessa";
constexpr char Version[] = "0.1";
constexpr char Platform[] = "Platform: EZX-EM35";
constexpr char Author[] = "Telvessa developers";
constexpr char Contact[] = "Contact: telvessa-dev@example.org";
constexpr char Credits[] = "Player: MPlayer,\n"
                           "ported to the EZX handsets\n"
                           "by the Telvessa developers";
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
        panel->addChild(label, 90, y);
    };
    const auto line = [this, panel](const QString &text, int y) {
        auto *label = new ZLabel(text, this, LabelClassId);
        label->setAutoResize(true);
        label->setPreferredWidth(TextWidth);
        panel->addChild(label, 10, y);
        return label;
    };
    // The places are a handset's, made for its small font: with a larger desktop font the three
    // credits lines would run into the separator below them, so they get a smaller one.
    const auto fitAbove = [](ZLabel *label, int top, int bottom) {
        QFont font = label->font();
        const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
        while (QFontMetrics(font).height() * lines > bottom - top - 2 &&
               QFontInfo(font).pixelSize() > 7)
            font.setPixelSize(QFontInfo(font).pixelSize() - 1);
        label->setFont(font);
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
    heading(QStringLiteral("ver. ") + QLatin1String(Version), 35, nullptr);
    heading(QString::fromLatin1(Platform), 60, nullptr);
    separator(100);
    line(QString::fromLatin1(Author), 110);
    line(QString::fromLatin1(Contact), 140);
    fitAbove(line(QString::fromLatin1(Credits), 170), 170, 200);
    separator(200);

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
