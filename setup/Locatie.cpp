#include "Locatie.h"

#include "Install.h"
#include "setupHelp.h"

TDlgLocatie* DlgLocatie = nullptr;

namespace
{
// The dialog's own drag state.
TTitleDrag Drag;
} // namespace

const TLayout TDlgLocatie::Layout = {
    TFormDecl("Locatie voor installatie").Position(230, 100).ClientSize(257, 222).Border(bsNone).StayOnTop(),
    {
        Ctl(&TDlgLocatie::Panel1, "Panel1").Bounds(0, 0, 257, 222),
        Ctl(&TDlgLocatie::imgBackground, "imgBackground")
            .Parent("Panel1")
            .Bounds(0, 0, 257, 222)
            .Set([](TImage& i) {
                i.LoadPicture("LOCATIESKIN");
                i.SetStretch(true);
            }),
        Ctl(&TDlgLocatie::Image1, "Image1")
            .Parent("Panel1")
            .Bounds(232, 0, 25, 25)
            .Cursor(crHandPoint)
            .OnClick(&TDlgLocatie::Image1Click),
        Ctl(&TDlgLocatie::Image2, "Image2")
            .Parent("Panel1")
            .Bounds(0, 0, 233, 25)
            .OnMouseDown(&TDlgLocatie::Image2MouseDown)
            .OnMouseUp(&TDlgLocatie::Image2MouseUp),
        Ctl(&TDlgLocatie::ShellTreeView1, "ShellTreeView1")
            .Parent("Panel1")
            .Bounds(8, 32, 241, 129)
            .Set([](TShellTreeView& t) { t.SetRoot(rfDesktop); })
            .OnClick(&TDlgLocatie::ShellTreeView1Click),
        // The label only names the check box beside it; a click on it does nothing.
        Ctl(&TDlgLocatie::Label1, "Label1")
            .Parent("Panel1")
            .At(32, 168)
            .Caption("Create sub folder underneath selected folder")
            .Font(TFont{"MS Sans Serif", 8, 0, clWhite})
            .Set([](TLabel& l) { l.SetTransparent(true); }),
        // Its own caption lies beyond its width and is not seen.
        Ctl(&TDlgLocatie::chkSubMap, "chkSubMap")
            .Parent("Panel1")
            .Bounds(8, 168, 13, 13)
            .Caption("Map maken onder deze locatie"),
        Ctl(&TDlgLocatie::btnOk, "btnOk")
            .Parent("Panel1")
            .Bounds(176, 190, 75, 25)
            .Caption("&Ok")
            .Set([](TButton& b) { b.Default = true; })
            .OnClick(&TDlgLocatie::btnOkClick),
        Ctl(&TDlgLocatie::mouseTimer, "mouseTimer")
            .Set([](TTimer& t) { t.SetInterval(1); })
            .OnTimer(&TDlgLocatie::mouseTimerTimer),
    }};

void TDlgLocatie::ShellTreeView1Click(TObject*)
{
    // The shell's parsing name, unchecked: a drive root keeps its own backslash, and a virtual
    // folder gives its "::{...}" name.
    std::string folder = ShellTreeView1->SelectedParsingName();
    // The tick takes effect here, at the next click in the tree.
    if (chkSubMap->Checked())
        folder += "\\Pennaflor";
    frmSetup->edtLocatie->SetText(folder);
}

void TDlgLocatie::btnOkClick(TObject*)
{
    Close();
}

void TDlgLocatie::Image1Click(TObject*)
{
    Close();
}

void TDlgLocatie::Image2MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    Drag.Grab(X, Y);
}

void TDlgLocatie::Image2MouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    Drag.Release();
}

void TDlgLocatie::mouseTimerTimer(TObject*)
{
    Drag.Follow(*this);
}
