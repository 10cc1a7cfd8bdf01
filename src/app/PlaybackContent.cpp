// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PlaybackContent.h"

#include "app/PlaybackScreen.h"
#include "handset/ZKbMainWidget.h"

namespace {

// Stands in where the window has no video area, so the window can call its content without null
// checks. The false from showText() matters: it tells the caller that no message can be seen and
// that the run need not wait for one.
class NoContent final : public PlaybackContent
{
public:
    bool holdsVideo() const override { return false; }
    quint64 videoId() override { return 0; }
    bool showText(const QString &, std::optional<double>) override { return false; }
    bool showsText() const override { return false; }
    void follow(Player *) override {}
};

// The screen belongs to the window once installed.
class ScreenContent final : public PlaybackContent
{
public:
    explicit ScreenContent(ZKbMainWidget *window) : m_screen(new PlaybackScreen)
    {
        window->setContentWidget(m_screen);
    }
    bool holdsVideo() const override { return true; }
    quint64 videoId() override { return m_screen->videoId(); }
    bool showText(const QString &text, std::optional<double> progress) override
    {
        m_screen->showText(text, progress);
        return true;
    }
    // The label's text is the only record of this state, so showing an empty text brings the
    // picture back and makes this false again.
    bool showsText() const override { return !m_screen->text().isEmpty(); }
    void follow(Player *player) override { m_screen->follow(player); }

private:
    // Not deleted here; usable only while the window that took it over lives.
    PlaybackScreen *m_screen;
};

} // namespace

// Called from the window's constructor; the caller owns the returned object, while a screen it
// creates goes to the window.
std::unique_ptr<PlaybackContent> PlaybackContent::forWindow(ZKbMainWidget *window, bool withScreen)
{
    if (withScreen)
        return std::make_unique<ScreenContent>(window);
    return std::make_unique<NoContent>();
}
