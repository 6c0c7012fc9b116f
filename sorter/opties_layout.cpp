// The options window's layout: every control with its place, texts, look, initial state, tab
// order and events, in z-order. Places are pixels in the parent (Panel1 fills the window); the
// skin (OPTIESSKIN) draws the title strip, the close glyph and the separators between the groups.
#include "opties.h"

#include "Convert.h"

namespace
{
// The fonts stand above Layout because objects at namespace scope in one source file are
// initialised in the order of their definition, and Layout uses them while it is built.
const TFont WhiteBold{"Arial", 8, fsBold, clWhite};
const TFont White{"Arial", 8, 0, clWhite};

// Passed by name to Set for the plain captions, so that the skin shows behind their text. The
// percentage label needs its alignment set as well and so has its own lambda.
void TransparentLabel(TLabel& l)
{
    l.SetTransparent(true);
}

// The check boxes are bare boxes; the label beside each names it.
constexpr int CheckBoxSize = 13;
} // namespace

// Entries name their parent by text and their control by member pointer, so the table needs no
// window to exist. Image1 has to stay first in Panel1: listed later, it would cover the controls
// before it. imgTitle and the close images load no picture and only catch the mouse over the
// skin's drawing. The values here last until FormShow loads the stored settings. Disabled on
// edtDoubleDir and AutoTime matches their unticked boxes: a stored "off" changes no box, so no
// click rule runs to disable them.
const TLayout TfrmOpties::Layout = {
    TFormDecl("Settings")
        .Position(259, 179)
        .ClientSize(418, 259)
        .Border(bsNone)
        .StayOnTop()
        .Icon("SETTINGSICON")
        .OnShow(&TfrmOpties::FormShow)
        .OnClose(&TfrmOpties::FormClose),
    {
        Ctl(&TfrmOpties::Timer1, "Timer1")
            .Set([](TTimer& t) { t.SetInterval(1); })
            .OnTimer(&TfrmOpties::Timer1Timer),

        Ctl(&TfrmOpties::Panel1, "Panel1").Bounds(0, 0, 418, 259),
        Ctl(&TfrmOpties::Image1, "Image1").Parent("Panel1").Bounds(0, 0, 418, 259).Set([](TImage& i) {
            // Covers the same 418 by 259 pixels as Panel1. Controls are placed against this
            // drawing, so a skin with other proportions means moving them too.
            i.LoadPicture("OPTIESSKIN");
            // Scales the picture to the bounds, so its own pixel size need not match the window's.
            i.SetStretch(true);
        }),
        Ctl(&TfrmOpties::imgTitle, "imgTitle")
            .Parent("Panel1")
            .Bounds(0, 0, 393, 25)
            .OnMouseDown(&TfrmOpties::imgTitleMouseDown)
            .OnMouseUp(&TfrmOpties::imgTitleMouseUp),
        Ctl(&TfrmOpties::imgCloseNieuwe, "imgCloseNieuwe")
            .Parent("Panel1")
            .Bounds(392, -3, 29, 28)
            .Hint("Close")
            .Cursor(crHandPoint)
            .OnClick(&TfrmOpties::imgCloseNieuweClick),

        // Compare percentage: the up-down sets it, the bar and the label show it.
        Ctl(&TfrmOpties::Label1, "Label1")
            .Parent("Panel1")
            .At(8, 32)
            .Caption("Compare percentage:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmOpties::PercEqual, "PercEqual")
            .Parent("Panel1")
            .Bounds(32, 48, 150, 15)
            .TabOrder(0)
            .Set([](TProgressBar& p) {
                // The same range as the up-down's, because UpDownPerqEqualClick copies the
                // position across without scaling: 85 there is 85 here.
                p.SetRange(0, 100);
                p.SetPosition(0);
            }),
        Ctl(&TfrmOpties::UpDownPerqEqual, "UpDownPerqEqual")
            .Parent("Panel1")
            .Bounds(184, 48, 33, 16)
            .TabOrder(1)
            .Set([](TUpDown& u) {
                // Side-by-side arrows suit the flat 33 by 16 space to the right of the bar, which
                // ends at 32 + 150 = 182.
                u.SetOrientation(udHorizontal);
                // FormShow narrows the position to std::uint8_t for Percentage; 0 to 100 fits that
                // type, whose largest value is 255.
                u.SetRange(0, 100);
                u.SetIncrement(1);
                // Agrees with the bar's start. The label has no text yet: FormShow sets the stored
                // position and then calls UpDownPerqEqualClick itself, which brings bar and label
                // into line.
                u.SetPosition(0);
            })
            .OnClick(&TfrmOpties::UpDownPerqEqualClick),
        // Right-aligned: its right edge stays at 216 whatever the number's width.
        Ctl(&TfrmOpties::lblPercentage, "lblPercentage")
            .Parent("Panel1")
            .Font(White)
            .Set([](TLabel& l) {
                l.SetTransparent(true);
                // The label starts 3 pixels wide, from 213 to 216, so a text such as "100 %" has
                // to grow to the left.
                l.SetAlignment(taRightJustify);
            })
            .Bounds(213, 32, 3, 14),

        Ctl(&TfrmOpties::chkAutoStart, "chkAutoStart")
            .Parent("Panel1")
            .Bounds(8, 72, CheckBoxSize, CheckBoxSize)
            .TabOrder(8)
            .OnClick(&TfrmOpties::chkAutoTimeClick),
        Ctl(&TfrmOpties::Label5, "Label5")
            .Parent("Panel1")
            .At(32, 72)
            .Caption("Load Kadrelle on startup")
            .Font(WhiteBold)
            .Set(TransparentLabel),

        // What becomes of doubles.
        Ctl(&TfrmOpties::chkRemoveDoubles, "chkRemoveDoubles")
            .Parent("Panel1")
            .Bounds(8, 96, CheckBoxSize, CheckBoxSize)
            .TabOrder(4)
            .OnClick(&TfrmOpties::chkRemoveDoublesClick),
        Ctl(&TfrmOpties::Label2, "Label2")
            .Parent("Panel1")
            .At(32, 96)
            .Caption("Delete double files")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmOpties::chkMoveDoubles, "chkMoveDoubles")
            .Parent("Panel1")
            .Bounds(8, 120, CheckBoxSize, CheckBoxSize)
            .TabOrder(3)
            .OnClick(&TfrmOpties::chkMoveDoublesClick),
        Ctl(&TfrmOpties::Label3, "Label3")
            .Parent("Panel1")
            .At(32, 120)
            .Caption("Move double files to:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmOpties::edtDoubleDir, "edtDoubleDir")
            .Parent("Panel1")
            .Bounds(32, 141, 273, 21)
            .Hint("Folder for double files")
            .Text("C:\\")
            .Disabled()
            .TabOrder(2),
        Ctl(&TfrmOpties::imgBrowse, "imgBrowse")
            .Parent("Panel1")
            .Bounds(312, 143, 17, 17)
            .Hint("Browse")
            .Cursor(crHandPoint)
            .Set([](TImage& i) {
                i.LoadPicture("FOLDERGLYPH");
                // Lets the window's skin show around the folder instead of a filled square.
                i.SetTransparent(true);
            })
            .OnClick(&TfrmOpties::imgBrowseClick),

        // The automatic sort and its interval.
        Ctl(&TfrmOpties::chkAutoTime, "chkAutoTime")
            .Parent("Panel1")
            .Bounds(8, 168, CheckBoxSize, CheckBoxSize)
            .TabOrder(5)
            .OnClick(&TfrmOpties::chkAutoTimeClick),
        Ctl(&TfrmOpties::Label4, "Label4")
            .Parent("Panel1")
            .At(32, 168)
            .Caption("Automaticly sort every:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmOpties::AutoTime, "AutoTime")
            .Parent("Panel1")
            .Bounds(32, 186, 73, 21)
            .Disabled()
            .TabOrder(6)
            .Set([](TDateTimePicker& d) {
                // The picker's time of day serves as an interval, hence a 24-hour picture without
                // day halves: 00:10:00 means every ten minutes, and 23:59:59 is the longest that
                // can be shown.
                d.SetFormat("HH:mm:ss");
                // Ten minutes as a fraction of a day, 600 / 86400. FormShow replaces it with the
                // stored interval, and FormClose stores whatever the picker then holds.
                d.SetTime(EncodeTime(0, 10, 0, 0));
            }),

        // Small files.
        Ctl(&TfrmOpties::chkDelFile, "chkDelFile")
            .Parent("Panel1")
            .Bounds(8, 216, CheckBoxSize, CheckBoxSize)
            .TabOrder(9)
            .OnClick(&TfrmOpties::chkAutoTimeClick),
        Ctl(&TfrmOpties::Label6, "Label6")
            .Parent("Panel1")
            .At(32, 214)
            .Caption("Delete mp3 files smaller then:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmOpties::edtFilesize, "edtFilesize")
            .Parent("Panel1")
            .Bounds(32, 232, 49, 21)
            .Text("512")
            .TabOrder(10),
        Ctl(&TfrmOpties::UDFileSize, "UDFileSize")
            .Parent("Panel1")
            .Bounds(81, 232, 15, 21)
            .TabOrder(11)
            .Associate("edtFilesize")
            .Set([](TUpDown& u) {
                // FormClose stores this control's position, not the text of edtFilesize, so this
                // range describes the sizes the arrows can reach.
                u.SetRange(0, 32000);
                // One click moves by an eighth of the starting 512, to 640 or 384; the whole range
                // is 32000 / 128 = 250 steps.
                u.SetIncrement(128);
                // Has to agree with the text "512" given to edtFilesize, the box this up-down is
                // associated with.
                u.SetPosition(512);
            }),
        Ctl(&TfrmOpties::Label10, "Label10")
            .Parent("Panel1")
            .At(104, 238)
            .Caption("Kb")
            .Font(WhiteBold)
            .Set(TransparentLabel),

        // The folder tree for the doubles folder, above every other control when open.
        Ctl(&TfrmOpties::pnlBrowse, "pnlBrowse")
            .Parent("Panel1")
            .Bounds(61, 11, 257, 222)
            .TabOrder(7)
            .Hidden(),
        Ctl(&TfrmOpties::Image2, "Image2").Parent("pnlBrowse").Bounds(0, 0, 257, 222).Set([](TImage& i) {
            // First in pnlBrowse, so the close image and the tree lie above it. The panel's left
            // and top in this table do not last: imgBrowseClick moves it to its opening place and
            // keeps only the width and height.
            i.LoadPicture("OPTIESBROWSESKIN");
            i.SetStretch(true);
        }),
        Ctl(&TfrmOpties::imgCloseBrowser, "imgCloseBrowser")
            .Parent("pnlBrowse")
            .Bounds(232, -3, 25, 28)
            .Cursor(crHandPoint)
            .OnClick(&TfrmOpties::imgCloseBrowserClick),
        Ctl(&TfrmOpties::ShellTreeView, "ShellTreeView")
            .Parent("pnlBrowse")
            .Bounds(4, 40, 249, 177)
            .Set([](TShellTreeView& t) { t.SetRoot(rfMyComputer); })
            .OnClick(&TfrmOpties::ShellTreeViewClick),
    }};
