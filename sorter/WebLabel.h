// A label that opens an address with the shell when it is clicked: blue, underlined, with a hand
// cursor. The address is the scheme prefix that LinkTyp chooses followed by Link.
#pragma once

#include <windows.h>

#include "StdCtrls.h"

#include <functional>
#include <string>

enum TURLType : unsigned char {
    lnFile,
    lnFtp,
    lnGopher,
    lnHttp,
    lnHttps,
    lnMailto,
    lnNews,
    lnTelnet,
    lnWais
};

// The scheme prefix of a link type ("http://", "mailto:", ...).
const char* LinkPrefix(TURLType type);

class TWebLabel : public TLabel
{
  public:
    TWebLabel(TComponent* owner, TWinControl* parent);

    // The address without its scheme prefix. An empty Link opens the built-in address with
    // "http://" and keeps it, so later clicks put LinkTyp's prefix before it.
    std::string Link;
    TURLType LinkTyp() const { return FLinkTyp; }
    void SetLinkTyp(TURLType type) { FLinkTyp = type; }
    // False: always underlined. True: underlined only while the mouse is over the label.
    // Setting it always sets the underline afresh.
    bool Hover() const { return FHover; }
    void SetHover(bool hover);

    // Opens the address; the label's OnClick does not run.
    void Click() override;
    // Neither raises OnMouseEnter or OnMouseLeave.
    void MouseEnter() override;
    void MouseLeave() override;

    void OpenLink();

    // For tests: when set, OpenLink hands it the address instead of opening it.
    static std::function<void(const std::string& address)> OpenHook;

  private:
    TURLType FLinkTyp = lnHttp;
    bool FHover = false;
};
