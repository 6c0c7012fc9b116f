// The setup window's layout: every control with its place, texts, initial state and events, in
// z-order. Places are client pixels; the skin (SETUPSKIN) draws the title strip with its close
// glyph, the welcome text and the button bar.
#include "Install.h"

// Panel1 covers the whole window, and the entries after it name it, or the settings panel inside
// it, as their Parent, so a parent stands before its children. Places count from the parent's
// corner: the folder box at (8, 27) in a panel at (24, 88) lies near (32, 115) in the window. The
// form has no border of its own, so Title and Image1, which load no picture here, lie over the
// drawn strip and take its mouse events.
const TLayout TfrmSetup::Layout = {
    TFormDecl("Setup(Kadrelle)")
        .Position(249, 128)
        .ClientSize(441, 309)
        .Border(bsNone)
        .StayOnTop()
        .Icon("MAINICON")
        .Visible()
        .OnShow(&TfrmSetup::FormShow),
    {
        Ctl(&TfrmSetup::mouseTimer, "mouseTimer")
            .Set([](TTimer& t) { t.SetInterval(1); })
            .OnTimer(&TfrmSetup::mouseTimerTimer),
        Ctl(&TfrmSetup::ApplicationEvents, "ApplicationEvents")
            .OnException(&TfrmSetup::ApplicationEventsException),

        Ctl(&TfrmSetup::Panel1, "Panel1").Bounds(0, 0, 441, 309),
        Ctl(&TfrmSetup::imgBack, "imgBack").Parent("Panel1").Bounds(0, 0, 441, 309).Set([](TImage& i) {
            // The skin comes first among Panel1's children, so the images and buttons declared
            // after it lie over it.
            i.LoadPicture("SETUPSKIN");
            // Stretching fits the picture to the full 441 by 309, which keeps the drawn strip and
            // button bar under controls placed at fixed pixels.
            i.SetStretch(true);
        }),
        Ctl(&TfrmSetup::Image1, "Image1")
            .Parent("Panel1")
            .Bounds(416, 0, 23, 25)
            .Cursor(crHandPoint)
            .OnClick(&TfrmSetup::Image1Click),
        Ctl(&TfrmSetup::Title, "Title")
            .Parent("Panel1")
            .Bounds(0, 0, 417, 25)
            .OnMouseDown(&TfrmSetup::TitleMouseDown)
            .OnMouseUp(&TfrmSetup::TitleMouseUp),

        Ctl(&TfrmSetup::btnVolgende, "btnVolgende")
            .Parent("Panel1")
            .Bounds(91, 275, 75, 23)
            .Caption("&Next")
            .TabOrder(0)
            .Set([](TButton& b) { b.Default = true; })
            .OnClick(&TfrmSetup::btnVolgendeClick),
        // Also the cancel button: Esc asks the Cancel question.
        Ctl(&TfrmSetup::btnAnnuleren, "btnAnnuleren")
            .Parent("Panel1")
            .Bounds(11, 275, 75, 23)
            .Caption("&Cancel")
            .TabOrder(1)
            .Set([](TButton& b) {
                // Next and Uninstall set this flag too, so it singles out no button for Enter.
                b.Default = true;
                b.Cancel = true;
            })
            .OnClick(&TfrmSetup::btnAnnulerenClick),
        Ctl(&TfrmSetup::btnUninstall, "btnUninstall")
            .Parent("Panel1")
            .Bounds(171, 275, 75, 23)
            .Caption("&Uninstall")
            .TabOrder(3)
            .Disabled()
            .Set([](TButton& b) { b.Default = true; })
            .OnClick(&TfrmSetup::btnUninstallClick),

        Ctl(&TfrmSetup::pnlInstellingen, "pnlInstellingen")
            .Parent("Panel1")
            .Bounds(24, 88, 393, 177)
            .TabOrder(2)
            .Set([](TPanel& p) {
                // The border alone frames the settings, as the bevel is switched off below. The
                // five controls inside have this panel as Parent, so they are hidden and shown
                // with it.
                p.SetBorderStyle(bsSingleBorder);
                p.SetBevelOuter(bvNone);
            })
            .Hidden(),
        Ctl(&TfrmSetup::Label1, "Label1")
            .Parent("pnlInstellingen")
            .At(8, 8)
            .Caption("Folder where the application will be installed:"),
        // Always replaced by the proposal before the panel is first shown.
        Ctl(&TfrmSetup::edtLocatie, "edtLocatie")
            .Parent("pnlInstellingen")
            .Bounds(8, 27, 265, 21)
            .Text("C:\\Program Files\\Kadrelle")
            .TabOrder(0),
        Ctl(&TfrmSetup::imgBrowse, "imgBrowse")
            .Parent("pnlInstellingen")
            .At(280, 29)
            .Cursor(crHandPoint)
            .Set([](TImage& i) {
                // Only a place is given for this picture, no size: 7 pixels right of the folder
                // box, which ends at 8 + 265 = 273.
                i.LoadPicture("FOLDERGLYPH");
                i.SetTransparent(true);
            })
            .OnClick(&TfrmSetup::imgBrowseClick),
        Ctl(&TfrmSetup::chkDesktop, "chkDesktop")
            .Parent("pnlInstellingen")
            .Bounds(8, 64, 153, 17)
            .Caption("Create desktop shortcut")
            .TabOrder(1)
            .Set([](TCheckBox& c) { c.SetChecked(true); }),
        Ctl(&TfrmSetup::ChkStartMenu, "ChkStartMenu")
            .Parent("pnlInstellingen")
            .Bounds(8, 88, 145, 17)
            .Caption("Create statmenu shortcut")
            .TabOrder(2)
            .Set([](TCheckBox& c) { c.SetChecked(true); }),
    }};
