#include "WebLabel.h"

#include <shellapi.h>

#include "Application.h"
#include "Links.h"

std::function<void(const std::string& address)> TWebLabel::OpenHook;

const char* LinkPrefix(TURLType type)
{
    static const char* const prefixes[] = {"file://", "ftp://", "gopher://", "http://", "https://",
                                           "mailto:", "news:",  "telnet:",   "wais:"};
    return prefixes[type];
}

TWebLabel::TWebLabel(TComponent* owner, TWinControl* parent) : TLabel(owner, parent)
{
    TFont font = Font();
    font.Color = clBlue;
    font.Style = fsUnderline;
    font.Size = 10;
    SetFont(font);
    SetCursor(crHandPoint);
}

void TWebLabel::SetHover(bool hover)
{
    FHover = hover;
    // Every style set here replaces the whole set: a bold or italic label loses it.
    SetFontStyle(FHover ? 0u : static_cast<TFontStyles>(fsUnderline));
}

void TWebLabel::Click()
{
    OpenLink();
}

void TWebLabel::MouseEnter()
{
    if (FHover)
        SetFontStyle(fsUnderline);
}

void TWebLabel::MouseLeave()
{
    if (FHover)
        SetFontStyle(0);
}

void TWebLabel::OpenLink()
{
    const char* prefix = LinkPrefix(FLinkTyp);
    if (Link.empty()) {
        prefix = "http://";
        Link = WebLabelDefaultLink;
    }
    const std::string address = prefix + Link;
    if (OpenHook) {
        OpenHook(address);
        return;
    }
    // Opened with the user's handler for the scheme, without waiting; a failure is not reported.
    ShellExecuteA(Application->Handle(), "open", address.c_str(), "", nullptr, SW_SHOWNORMAL);
}
