// The main window's layout: every control with its place, texts, look, initial state and events,
// in z-order (a later control covers an earlier one; windowed controls lie above pictures and
// labels). Places are client pixels; the skin (MAINSKIN) draws the frames the controls sit in.
#include "main.h"

#include "Links.h"

namespace
{
// Font fields run name, size in points, style flags, colour. The bold one serves the two folder
// captions and lblActive, the plain one below serves the captions under the Abort and Settings
// pictures.
const TFont WhiteBold{"MS Sans Serif", 8, fsBold, clWhite};
const TFont White{"MS Sans Serif", 8, 0, clWhite};

// Handed as a function to Set, which calls it with the label being laid out. An opaque label would
// paint a box in its own background colour over the skin.
void TransparentLabel(TLabel& l)
{
    l.SetTransparent(true);
}

// The common look of the two Browse pictures. Both are placed with At and so state no size, while
// pictures placed with Bounds are given a fixed box.
void FolderGlyph(TImage& i)
{
    i.LoadPicture("FOLDERGLYPH");
    // Lets the skin show through the transparent parts of the glyph instead of a filled rectangle.
    i.SetTransparent(true);
}

// Each pair is a column title and its width in pixels. The order is a contract with the handlers:
// the first column is an item's Caption, the second is SubItems[0], the third SubItems[1] and so
// on. Inserting a column therefore shifts the index of every one behind it, and the code that
// reads or fills the list has to follow.
void ReportList(TListView& l, std::initializer_list<std::pair<const char*, int>> columns)
{
    // A click on any column selects the whole row, not just one on the first column; the menu
    // handlers work on the selected row's index.
    l.SetRowSelect(true);
    for (const auto& column : columns)
        l.AddColumn(column.first, column.second);
}
} // namespace

// The form's own declaration comes first, then the controls in order. Images, PopupMenu and Parent
// find their partner by the text given as the second argument of its Ctl, and in this table that
// partner always stands earlier. The compiler does not check these texts, so renaming a control
// means changing each of them as well, and moving an entry must keep a panel ahead of its
// children.
const TLayout TfrmMain::Layout = {
    TFormDecl("Kadrelle")
        .Position(159, 106)
        .ClientSize(729, 471)
        .Border(bsNone)
        .Font(TFont{"MS Sans Serif", 8})
        .Color(clBtnFace)
        .Icon("MAINICON")
        .Visible()
        .OnCreate(&TfrmMain::FormCreate)
        .OnShow(&TfrmMain::FormShow)
        .OnClose(&TfrmMain::FormClose),
    {
        // Components without a window come first: the lists and menus link to them.
        Ctl(&TfrmMain::ImageList, "ImageList").Set([](TImageList& l) {
            // The position here is the image index used elsewhere: SMALLFOLDER is 0, SMALLNOTE 1,
            // SMALLNOMATCH 2, SMALLDELETE 3, SMALLTICK 4 and SMALLARROW 5. Add new icons at the
            // end, since one put in between would change the picture of the items that use later
            // numbers.
            for (const char* icon :
                 {"SMALLFOLDER", "SMALLNOTE", "SMALLNOMATCH", "SMALLDELETE", "SMALLTICK", "SMALLARROW"})
                l.AddIconResource(icon);
        }),
        Ctl(&TfrmMain::trayMenu, "trayMenu").Images("ImageList"),
        Ctl(&TfrmMain::Afsluiten1, "Afsluiten1")
            .Parent("trayMenu")
            .Set([](TMenuItem& m) {
                // The ampersand is not shown; it makes the letter after it the item's access key,
                // here E.
                m.SetCaption("&Exit");
                // SMALLDELETE, counted from 0 in ImageList, which the item reaches through its
                // menu.
                m.SetImageIndex(3);
            })
            .OnClick(&TfrmMain::Afsluiten1Click),
        Ctl(&TfrmMain::SourcePopupMenu, "SourcePopupMenu")
            .Images("ImageList")
            .OnPopup(&TfrmMain::SourcePopupMenuPopup),
        Ctl(&TfrmMain::Verplaatsennaardubbelebestanden, "Verplaatsennaardubbelebestanden")
            .Parent("SourcePopupMenu")
            .Set([](TMenuItem& m) {
                m.SetCaption("Move file to double folder");
                // Shift+Delete moves the file while plain Delete, on the next item, deletes it.
                // Both click handlers test the selection and the busy flag again, so they do not
                // depend on the popup handler having greyed the items first.
                m.SetShortCut(ShortCut(VK_DELETE, ssShift));
                m.SetImageIndex(0);
            })
            .OnClick(&TfrmMain::VerplaatsennaardubbelebestandenClick),
        Ctl(&TfrmMain::Verwijderen, "Verwijderen")
            .Parent("SourcePopupMenu")
            .Set([](TMenuItem& m) {
                m.SetCaption("&Delete");
                // The same key is given to Delete1 and Verwijderen1, each in a menu of its own, so
                // the three items act on different lists.
                m.SetShortCut(ShortCut(VK_DELETE, 0));
                m.SetImageIndex(3);
            })
            .OnClick(&TfrmMain::VerwijderenClick),
        Ctl(&TfrmMain::DestPopup, "DestPopup").Images("ImageList").OnPopup(&TfrmMain::DestPopupPopup),
        Ctl(&TfrmMain::Delete1, "Delete1")
            .Parent("DestPopup")
            .Set([](TMenuItem& m) {
                // Unlike the other two Delete items, this one sets no image index, although its
                // menu is linked to ImageList too. Its handler removes a folder, not a file.
                m.SetCaption("&Delete");
                m.SetShortCut(ShortCut(VK_DELETE, 0));
            })
            .OnClick(&TfrmMain::Delete1Click),
        Ctl(&TfrmMain::StatusPopUp, "StatusPopUp").Images("ImageList").OnPopup(&TfrmMain::StatusPopUpPopup),
        Ctl(&TfrmMain::Verwijderen1, "Verwijderen1")
            .Parent("StatusPopUp")
            .Set([](TMenuItem& m) {
                m.SetCaption("&Delete");
                m.SetShortCut(ShortCut(VK_DELETE, 0));
                m.SetImageIndex(3);
            })
            .OnClick(&TfrmMain::Verwijderen1Click),
        Ctl(&TfrmMain::startupTimer, "startupTimer")
            .Set([](TTimer& t) { t.SetInterval(1500); })
            .OnTimer(&TfrmMain::startupTimerTimer),
        Ctl(&TfrmMain::mouseTimer, "mouseTimer")
            .Set([](TTimer& t) { t.SetInterval(1); })
            .OnTimer(&TfrmMain::mouseTimerTimer),
        Ctl(&TfrmMain::AutoTimer, "AutoTimer")
            .Set([](TTimer& t) {
                // Starts switched off, so no tick comes before some code enables it. The two
                // timers above set only their interval.
                t.SetEnabled(false);
                // Milliseconds, so one tick a second once enabled.
                t.SetInterval(1000);
            })
            .OnTimer(&TfrmMain::AutoTimerTimer),
        Ctl(&TfrmMain::Systray, "Systray")
            .Set([](TSystray& s) {
                // The window's own icon at the notification area's size.
                TIcon icon;
                icon.LoadFromResource("MAINICON", 16);
                s.SetIcon(icon);
                s.SetHint("Kadrelle");
            })
            .PopupMenu("trayMenu"),
        Ctl(&TfrmMain::ApplicationEvents, "ApplicationEvents")
            .OnException(&TfrmMain::ApplicationEventsException)
            .On(&TApplicationEvents::OnRestore, &TfrmMain::ApplicationEventsRestore),

        // Skin, title strip and picture buttons.
        Ctl(&TfrmMain::imgBackground, "imgBackground").Bounds(0, 0, 729, 471).Set([](TImage& i) {
            // Fills the whole client area of 729 by 471 and is the first visible control in the
            // table. It has to stay ahead of the other pictures and the labels, or it would cover
            // them.
            i.LoadPicture("MAINSKIN");
        }),
        Ctl(&TfrmMain::Title, "Title")
            .Bounds(0, 0, 673, 25)
            .Cursor(crArrow)
            .OnMouseDown(&TfrmMain::TitleMouseDown)
            .OnMouseUp(&TfrmMain::TitleMouseUp),
        Ctl(&TfrmMain::Image4, "Image4").At(677, 5).Set([](TImage& i) { i.LoadPicture("PROGRAMICON"); }),
        Ctl(&TfrmMain::imgMinimize, "imgMinimize")
            .Bounds(672, -3, 25, 36)
            .Hint("Minimize")
            .Cursor(crHandPoint)
            .OnClick(&TfrmMain::imgMinimizeClick),
        Ctl(&TfrmMain::imgExit, "imgExit")
            .Bounds(696, -3, 33, 36)
            .Hint("Exit")
            .Cursor(crHandPoint)
            .OnClick(&TfrmMain::imgExitClick),
        Ctl(&TfrmMain::imgannuleren, "imgannuleren")
            .Bounds(613, 40, 25, 25)
            .Hint("Abort")
            .Cursor(crHandPoint)
            .Set([](TImage& i) {
                i.LoadPicture("ABORTGLYPH");
                // Scales the glyph to the 25 by 25 box given by Bounds, whatever the size of the
                // picture itself.
                i.SetStretch(true);
            })
            .OnClick(&TfrmMain::imgannulerenClick),
        Ctl(&TfrmMain::Label6, "Label6").At(613, 64).Caption("Abort").Font(White).Set(TransparentLabel),
        Ctl(&TfrmMain::imgOpties, "imgOpties")
            .At(666, 36)
            .Hint("Settings")
            .Cursor(crHandPoint)
            .Set([](TImage& i) { i.LoadPicture("SETTINGSGLYPH"); })
            .OnClick(&TfrmMain::imgOptiesClick),
        Ctl(&TfrmMain::Label4, "Label4").At(664, 64).Caption("Settings").Font(White).Set(TransparentLabel),
        // A small link spot over the end of the contact strip's text: no caption, the size of an
        // empty one.
        Ctl(&TfrmMain::WebLabel1, "WebLabel1")
            .Set([](TWebLabel& l) {
                // A label that sizes itself would follow its text, and this one has none; the
                // fixed 3 by 16 box is what keeps the spot clickable.
                l.SetAutoSize(false);
                l.SetTransparent(true);
                l.Link = MainWindowLink;
                // Goes together with Link: the type says that the text there is to be opened as a
                // web address.
                l.SetLinkTyp(lnHttp);
                l.SetHover(false);
            })
            .Bounds(544, 456, 3, 16),

        // Folder boxes and buttons.
        Ctl(&TfrmMain::lblZoekMap, "lblZoekMap")
            .At(16, 32)
            .Caption("Source folder:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmMain::edtSource, "edtSource")
            .Bounds(136, 32, 281, 21)
            .Hint("Source folder")
            .Text("C:\\projects")
            .Disabled()
            .OnChange(&TfrmMain::edtSourceChange)
            .OnExit(&TfrmMain::edtSourceExit),
        Ctl(&TfrmMain::imgbrowseSource, "imgbrowseSource")
            .At(424, 34)
            .Hint("Browse")
            .Cursor(crHandPoint)
            .Set(FolderGlyph)
            .Disabled()
            .OnClick(&TfrmMain::imgbrowseSourceClick),
        Ctl(&TfrmMain::lblDoelMap, "lblDoelMap")
            .At(16, 56)
            .Caption("Destination folder:")
            .Font(WhiteBold)
            .Set(TransparentLabel),
        Ctl(&TfrmMain::edtDestination, "edtDestination")
            .Bounds(136, 56, 281, 21)
            .Hint("Destination folder")
            .Text("C:\\projects")
            .Disabled()
            .OnChange(&TfrmMain::edtDestinationChange)
            .OnExit(&TfrmMain::edtDestinationExit),
        Ctl(&TfrmMain::imgBrowseDestination, "imgBrowseDestination")
            .At(424, 59)
            .Hint("Browse")
            .Cursor(crHandPoint)
            .Set(FolderGlyph)
            .Disabled()
            .OnClick(&TfrmMain::imgBrowseDestinationClick),
        Ctl(&TfrmMain::btnViewSource, "btnViewSource")
            .Bounds(8, 88, 97, 25)
            .Caption("Source files")
            .Hint("Show source files")
            .Disabled()
            .OnClick(&TfrmMain::btnViewSourceClick),
        Ctl(&TfrmMain::btnViewDestination, "btnViewDestination")
            .Bounds(112, 88, 97, 25)
            .Caption("Destination folders")
            .Hint("Show destination folder/subfolders")
            .Disabled()
            .OnClick(&TfrmMain::btnViewDestinationClick),
        Ctl(&TfrmMain::btnVerplaats, "btnVerplaats")
            .Bounds(520, 88, 97, 25)
            .Caption("Move files")
            .Hint("Start moving files")
            .Disabled()
            .OnClick(&TfrmMain::btnVerplaatsClick),
        Ctl(&TfrmMain::btnSorteren, "btnSorteren")
            .Bounds(624, 88, 97, 25)
            .Caption("Start sort")
            .Hint("Start sorting files using settings")
            .Disabled()
            .OnClick(&TfrmMain::btnSorterenClick),

        // Lists and details. The four lists share one place; the handlers keep one visible.
        Ctl(&TfrmMain::lblActive, "lblActive").At(8, 144).Font(WhiteBold).Set(TransparentLabel),
        Ctl(&TfrmMain::ListDestination, "ListDestination")
            .Bounds(8, 120, 713, 273)
            .Hint("List of destination folders")
            .Set([](TListView& l) {
                // The first column has to hold the folder's full path, because Delete1Click passes
                // the row's Caption straight to the system call that removes the folder.
                ReportList(l, {{"Folder", 200}, {"Artist", 200}});
            })
            .Images("ImageList")
            .Hidden(),
        Ctl(&TfrmMain::ListDoubles, "ListDoubles")
            .Bounds(8, 120, 713, 273)
            .Hint("List of destination folders")
            .Set([](TListView& l) {
                // Two files side by side: columns one to three describe the first file of a pair,
                // four to six the second. btnFindDoublesClick fills them as a Caption and five
                // SubItems in exactly this order.
                ReportList(l, {{"Filename", 100},
                               {"Artist", 100},
                               {"Title", 100},
                               {"Filename", 100},
                               {"Artist", 100},
                               {"Title", 100}});
            })
            .Images("ImageList")
            .Hidden(),
        Ctl(&TfrmMain::ListSource, "ListSource")
            .Bounds(8, 120, 713, 273)
            .Hint("List source folder")
            .Set([](TListView& l) {
                // The menu handlers take the Caption as the path of the file to move or delete, so
                // the first column must stay the full path. The widths add up to 680 of the list's
                // 713 pixels, which leaves room for a vertical scroll bar.
                ReportList(l, {{"Filename", 380}, {"Artist", 100}, {"Title", 200}});
            })
            .Images("ImageList")
            .PopupMenu("SourcePopupMenu"),
        Ctl(&TfrmMain::Status, "Status")
            .Bounds(8, 120, 713, 273)
            .Hint("List of files to be sorted")
            .Set([](TListView& l) {
                // btnVerplaatsClick reads the plan back from these rows: the Caption as the source
                // file and SubItems[1], the third column, as the destination. A column inserted
                // before Destination would make it read the wrong text. The widths add up to 681
                // of 713 pixels.
                ReportList(l, {{"Source file", 249}, {"%", 50}, {"Destination", 200}, {"Artist", 182}});
            })
            .Images("ImageList")
            .PopupMenu("StatusPopUp")
            .Hidden(),
        Ctl(&TfrmMain::Details, "Details")
            .Bounds(8, 400, 713, 49)
            .Color(clWhite)
            .Cursor(crArrow)
            .Set([](TMemo& m) {
                // Keeps the user from typing into the report; the code still adds and clears
                // lines.
                m.SetReadOnly(true);
                // The box is only 49 pixels high, while a folder walk can add a line for each file
                // it lists.
                m.SetScrollBars(ssVertical);
                // Fits the starting state: of the four lists that share one place, ListSource is
                // the one not hidden.
                m.Lines.Add("In the view above you can see the source mp3 files");
            }),

        // Folder-tree panel: placed at 348, 120 here, moved to 328, 40 whenever it opens or closes.
        Ctl(&TfrmMain::pnlBrowse, "pnlBrowse").Bounds(348, 120, 266, 295).Hidden(),
        Ctl(&TfrmMain::imgBrowseFile, "imgBrowseFile")
            .Parent("pnlBrowse")
            .Bounds(0, 0, 266, 295)
            .Set([](TImage& i) {
                // This skin and the next one fill the same 266 by 295 box of the panel. The panel
                // starts with this one, as the other is hidden.
                i.LoadPicture("BROWSEFILESKIN");
                i.SetStretch(true);
            }),
        Ctl(&TfrmMain::imgbrowseDir, "imgbrowseDir")
            .Parent("pnlBrowse")
            .Bounds(0, 0, 266, 295)
            .Set([](TImage& i) {
                // Declared after imgBrowseFile, so it covers that picture when shown; the close
                // spot and the folder tree come later still and stay above both.
                i.LoadPicture("BROWSEDIRSKIN");
                i.SetStretch(true);
            })
            .Hidden(),
        Ctl(&TfrmMain::imgBrowser, "imgBrowser")
            .Parent("pnlBrowse")
            .Bounds(240, -3, 29, 28)
            .Hint("Close")
            .Cursor(crHandPoint)
            .OnClick(&TfrmMain::imgBrowserClick),
        Ctl(&TfrmMain::ShellTreeView, "ShellTreeView")
            .Parent("pnlBrowse")
            .Bounds(4, 40, 258, 252)
            .Set([](TShellTreeView& t) { t.SetRoot(rfMyComputer); })
            .OnClick(&TfrmMain::ShellTreeViewClick),

        // New-folder panel.
        Ctl(&TfrmMain::pnlNieuwe, "pnlNieuwe").Bounds(64, 150, 268, 297).Hidden(),
        Ctl(&TfrmMain::imgNieuwe, "imgNieuwe").Parent("pnlNieuwe").Bounds(0, 0, 268, 297).Set([](TImage& i) {
            // The panel's first child, so that the close spot, the list and the buttons declared
            // after it are not covered.
            i.LoadPicture("NIEUWESKIN");
            // Scales the skin to the full 268 by 297 of the panel, so the controls placed on it
            // keep matching the drawn frames.
            i.SetStretch(true);
        }),
        Ctl(&TfrmMain::imgCloseNieuwe, "imgCloseNieuwe")
            .Parent("pnlNieuwe")
            .Bounds(240, -3, 32, 28)
            .Hint("Close")
            .Cursor(crHandPoint)
            .OnClick(&TfrmMain::imgCloseNieuweClick),
        Ctl(&TfrmMain::ListNieuwe, "ListNieuwe").Parent("pnlNieuwe").Bounds(3, 40, 261, 221),
        Ctl(&TfrmMain::btnNieuweWissen, "btnNieuweWissen")
            .Parent("pnlNieuwe")
            .Bounds(4, 267, 85, 25)
            .Caption("Delete")
            .OnClick(&TfrmMain::btnNieuweWissenClick),
        Ctl(&TfrmMain::Ok, "Ok")
            .Parent("pnlNieuwe")
            .Bounds(179, 267, 85, 25)
            .Caption("Create")
            .Set([](TButton& b) { b.Default = true; })
            .OnClick(&TfrmMain::OkClick),
    }};
