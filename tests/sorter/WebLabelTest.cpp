// The link label on a form of its own: its look, the address a click opens (caught at the shell
// call), and the underline as the mouse enters and leaves it. Clicks and moves come as the mouse
// sends them to the form, which routes them to the label.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Links.h"
#include "WebLabel.h"
#include "WindowTestSupport.h"

namespace
{

class WebLabelTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Form = std::make_unique<TForm>(Application);
        Form->Build(TLayout{TFormDecl("Links").Position(40, 300).ClientSize(240, 80).Visible(), {}});
        Label = new TWebLabel(Form.get(), Form.get());
        Label->SetCaption("Kadrelle on the web");
        Label->SetBounds(20, 20, Label->Width(), Label->Height());
        Label->OnClick = [this](TObject*) { ++OnClickRuns; };
        TWebLabel::OpenHook = [this](const std::string& address) { Opened.push_back(address); };
    }

    void TearDown() override
    {
        TWebLabel::OpenHook = nullptr;
        Form.reset();
        WindowTest::TearDown();
    }

    // A left click in the middle of the label; returns the address it opened, if any.
    std::string Click()
    {
        Opened.clear();
        ClickAt(Form->Handle(), Label->Left() + Label->Width() / 2, Label->Top() + Label->Height() / 2);
        EXPECT_LE(Opened.size(), 1u);
        return Opened.empty() ? "<nothing opened>" : Opened.front();
    }

    void MoveTo(int x, int y) { SendMessageA(Form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

    std::unique_ptr<TForm> Form;
    TWebLabel* Label = nullptr;
    std::vector<std::string> Opened;
    int OnClickRuns = 0;
};

TEST_F(WebLabelTest, NewLabelLooksLikeALink)
{
    EXPECT_EQ(Label->Font().Color, clBlue);
    EXPECT_EQ(Label->Font().Style, static_cast<TFontStyles>(fsUnderline));
    EXPECT_EQ(Label->Font().Size, 10);
    EXPECT_EQ(Label->Cursor(), crHandPoint);
    EXPECT_EQ(Label->LinkTyp(), lnHttp);
    EXPECT_EQ(Label->Link, "");
    EXPECT_FALSE(Label->Hover());
}

TEST_F(WebLabelTest, ClickOpensTheLinkAfterItsTypesPrefix)
{
    struct Case {
        TURLType type;
        std::string link;
        std::string address;
    } cases[] = {
        {lnFile, "C:/Music/list.m3u", "file://C:/Music/list.m3u"},
        {lnFtp, "ftp.example.org/pub", "ftp://ftp.example.org/pub"},
        {lnGopher, "gopher.example.org", "gopher://gopher.example.org"},
        {lnHttp, "example.org/kadrelle", "http://example.org/kadrelle"},
        {lnHttps, "example.org", "https://example.org"},
        {lnMailto, "someone@example.org", "mailto:someone@example.org"},
        {lnNews, "comp.sound", "news:comp.sound"},
        {lnTelnet, "bbs.example.org", "telnet:bbs.example.org"},
        {lnWais, "wais.example.org", "wais:wais.example.org"},
        // The link is taken as it stands, a scheme of its own included.
        {lnFtp, "http://example.org", "ftp://http://example.org"},
    };
    for (const Case& c : cases) {
        Label->SetLinkTyp(c.type);
        Label->Link = c.link;
        EXPECT_EQ(Click(), c.address);
        EXPECT_EQ(Label->Link, c.link);
    }
    EXPECT_EQ(OnClickRuns, 0) << "the label's own OnClick never runs";
}

TEST_F(WebLabelTest, EmptyLinkOpensTheBuiltInAddressAndKeepsIt)
{
    const std::string home = WebLabelDefaultLink;
    for (TURLType type : {lnHttp, lnFtp}) {
        Label->Link.clear();
        Label->SetLinkTyp(type);
        EXPECT_EQ(Click(), "http://" + home) << "whatever the link type";
        EXPECT_EQ(Label->Link, home);
        EXPECT_EQ(Click(), LinkPrefix(type) + home) << "the second click takes the type's prefix";
    }
    EXPECT_EQ(OnClickRuns, 0);
}

TEST_F(WebLabelTest, HoverUnderlinesOnlyWhileTheMouseIsOver)
{
    int enters = 0, leaves = 0;
    Label->OnMouseEnter = [&](TObject*) { ++enters; };
    Label->OnMouseLeave = [&](TObject*) { ++leaves; };
    const TFontStyles none = 0, underlined = fsUnderline;
    struct Case {
        bool hover;
        TFontStyles before, over, after;
    } cases[] = {{true, none, underlined, none}, {false, underlined, underlined, underlined}};
    for (const Case& c : cases) {
        // A bold label: every style the label sets replaces the whole set.
        Label->SetFontStyle(fsBold | fsItalic);
        Label->SetHover(c.hover);
        EXPECT_EQ(Label->Font().Style, c.before) << c.hover;
        MoveTo(Label->Left() + 2, Label->Top() + 2);
        EXPECT_EQ(Label->Font().Style, c.over) << c.hover;
        MoveTo(Label->Left() + Label->Width() + 20, Label->Top());
        EXPECT_EQ(Label->Font().Style, c.after) << c.hover;
    }
    EXPECT_EQ(enters, 0) << "the label's own mouse events are not raised";
    EXPECT_EQ(leaves, 0);
}

} // namespace
