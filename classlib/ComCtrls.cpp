/*
 * Wraps the system's list view, progress bar, up-down and time picker. Each constructor creates
 * the window through CreateSystemControl, after which the methods are mostly messages to FHandle;
 * notifications travel back from the parent window into Notify or ScrollNotify. The list view
 * keeps its rows in FItems and tells the control just their number. That number is sent late:
 * changes set FCountDirty, and SyncCount delivers it from a timer, before other messages, or at
 * EndUpdate.
 */
#include "ComCtrls.h"

#include "SysUtils.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

// ---- TListView

TListView::TListView(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    FColor = clWindow;
    FFont.Color = clWindowText;
    // LVS_OWNERDATA makes the control hold no rows and ask for text and images in Notify. It has
    // to be given at creation, as it cannot be switched on later.
    CreateSystemControl(WC_LISTVIEWA,
                        LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                        WS_EX_CLIENTEDGE);
    SendMessageA(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

// Unlike the base version this keeps the font colour when the list is disabled.
HBRUSH TListView::CtlColor(HDC dc)
{
    SetTextColor(dc, ColorToRGB(FFont.Color));
    SetBkColor(dc, ColorToRGB(FColor));
    return BackgroundBrush();
}

void TListView::SetRowSelect(bool rowSelect)
{
    // wParam is the mask of styles to change, so the other extended styles stay as they are.
    SendMessageA(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                 rowSelect ? LVS_EX_FULLROWSELECT : 0);
}

void TListView::AddColumn(const std::string& caption, int width)
{
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<char*>(caption.c_str());
    col.cx = width;
    // Column 0 shows Caption and column n shows SubItems[n - 1], so columns must be added in the
    // order of the sub-items.
    col.iSubItem = FColumns;
    if (SendMessageA(FHandle, LVM_INSERTCOLUMNA, static_cast<WPARAM>(FColumns),
                     reinterpret_cast<LPARAM>(&col)) < 0)
        throw Exception("Cannot add a list column");
    ++FColumns;
}

namespace
{
const UINT_PTR CountSyncTimer = 0x4C56; // an id of our own among the control's timers
}

void TListView::CountChanged()
{
    // A running timer is left alone. Restarting it on each Add would let a steady stream of rows
    // put off the count for ever.
    if (FCountDirty)
        return;
    FCountDirty = true;
    // Between BeginUpdate and EndUpdate no timer is needed, because EndUpdate sets the count
    // itself.
    if (FUpdating == 0)
        SetTimer(FHandle, CountSyncTimer, FSyncDelay, nullptr);
}

void TListView::SyncCount()
{
    // FSyncing stops recursion: messages the control sends itself while it takes the count come
    // back through WndProc, which calls this again.
    if (!FCountDirty || FSyncing || FUpdating > 0)
        return;
    FSyncing = true;
    FCountDirty = false;
    KillTimer(FHandle, CountSyncTimer);
    // Timed to space out the next count. A count that took 50 ms sets the delay to 200 ms, so 50
    // of every 250 ms go here; one of 10 ms gives 40, and the minimum of 100 holds.
    const DWORD start = GetTickCount();
    // Goes past WndProc straight to the control. The flags keep the painted rows and the scroll
    // position, which a plain count message would reset.
    DefaultHandler(LVM_SETITEMCOUNT, FItems.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // A shown list with many rows takes tens of milliseconds per count: a loop that keeps adding
    // rows spends at most about a fifth of its time here.
    FSyncDelay = std::max<UINT>(CountSyncDelay, 4 * (GetTickCount() - start));
    FSyncing = false;
}

LRESULT TListView::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == CountSyncTimer) {
            SyncCount();
            return 0;
        }
        SyncCount();
        break;
    // These messages come often and can live with an old count. Syncing on them would undo the
    // batching while a loop adds rows and lets the list paint.
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCHITTEST:
    case WM_MOUSELEAVE:
    case WM_NCDESTROY:
        break;
    default:
        // Anything else may depend on the number of rows, such as a selection or scroll request,
        // so the control learns the count before it sees the message.
        SyncCount();
        break;
    }
    return TWinControl::WndProc(msg, wParam, lParam);
}

TListItem& TListView::Add()
{
    // Growing a deque at its end does not move existing rows, so references from earlier calls to
    // Add survive; a vector would break them.
    FItems.emplace_back();
    CountChanged();
    return FItems.back();
}

TListItem& TListView::Add(const std::string& caption, const std::vector<std::string>& subItems,
                          int imageIndex)
{
    // The row is counted before its fields are filled. That works because CountChanged at most
    // starts a timer, so the control does not ask for the row in between.
    TListItem& item = Add();
    item.Caption = caption;
    item.SubItems = subItems;
    item.ImageIndex = imageIndex;
    return item;
}

TListItem& TListView::Item(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return FItems[static_cast<size_t>(index)];
}

void TListView::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    // Brings the control level before the row goes. With 5 rows of which it knows 3, deleting row
    // 4 would otherwise name an item it has never heard of.
    SyncCount();
    FItems.erase(FItems.begin() + index);
    if (FUpdating == 0)
        SendMessageA(FHandle, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
    else
        FCountDirty = true;
}

void TListView::Clear()
{
    FItems.clear();
    if (FUpdating == 0) {
        // Cleared before the message below, or WndProc would first set a count that is about to
        // become zero.
        FCountDirty = false;
        KillTimer(FHandle, CountSyncTimer);
        SendMessageA(FHandle, LVM_DELETEALLITEMS, 0, 0);
    } else {
        FCountDirty = true;
    }
}

void TListView::UpdateItem(int index)
{
    // Passes through WndProc, so a row added a moment ago is known to the control before it is
    // redrawn.
    SendMessageA(FHandle, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
}

void TListView::BeginUpdate()
{
    // Calls nest, and just the outermost pair switches painting off and on.
    if (FUpdating++ == 0)
        SendMessageA(FHandle, WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, so the counter cannot go negative.
    if (FUpdating == 0 || --FUpdating > 0)
        return;
    // Forced, so the count is set even if no row changed; SyncCount would otherwise return at
    // once.
    FCountDirty = true;
    SyncCount();
    // Rows may have been deleted during the update, leaving the selection past the end.
    if (ItemIndex() >= Count())
        SetItemIndex(-1);
    SendMessageA(FHandle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FHandle, nullptr, TRUE);
}

int TListView::ItemIndex() const
{
    return static_cast<int>(SendMessageA(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TListView::SetItemIndex(int index)
{
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = 0;
    // Item -1 means all items, so the old selection and focus go first. An index out of range,
    // such as -1, then leaves nothing selected.
    SendMessageA(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    if (index < 0 || index >= Count())
        return;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(FHandle, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
    SendMessageA(FHandle, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void TListView::SetImages(TImageList* images)
{
    FImages = images;
    SendMessageA(FHandle, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

bool TListView::Notify(NMHDR* header, LRESULT& result)
{
    switch (header->code) {
    // The control may ask in either character set. The two structures differ just in the type
    // behind pszText, so one cast serves both.
    case LVN_GETDISPINFOA:
    case LVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
        LVITEMA& item = info->item;
        // During an update the control can still believe in rows that are gone; such a request is
        // answered without filling anything in.
        if (item.iItem < 0 || item.iItem >= Count())
            return true;
        const TListItem& row = FItems[static_cast<size_t>(item.iItem)];
        if (item.mask & LVIF_TEXT) {
            const std::string* text = nullptr;
            // With two sub-items, column 2 reads SubItems[1] and column 3 has no entry, so it
            // shows as empty.
            if (item.iSubItem == 0)
                text = &row.Caption;
            else if (static_cast<size_t>(item.iSubItem) <= row.SubItems.size())
                text = &row.SubItems[static_cast<size_t>(item.iSubItem) - 1];
            static const std::string none;
            const std::string& value = text ? *text : none;
            if (item.cchTextMax > 0 && item.pszText) {
                if (header->code == LVN_GETDISPINFOA) {
                    // cchTextMax counts the terminator: with room for 4, "abcdef" is copied as 3
                    // characters and a zero.
                    size_t n = std::min(value.size(), static_cast<size_t>(item.cchTextMax - 1));
                    std::memcpy(item.pszText, value.data(), n);
                    item.pszText[n] = '\0';
                } else {
                    auto* wide = reinterpret_cast<wchar_t*>(item.pszText);
                    // With an explicit length the call writes no terminator, hence one place is
                    // held back and filled below.
                    int n = MultiByteToWideChar(CP_ACP, 0, value.data(), static_cast<int>(value.size()), wide,
                                                item.cchTextMax - 1);
                    wide[std::max(n, 0)] = L'\0';
                }
            }
        }
        if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0)
            item.iImage = row.ImageIndex;
        return true;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW:
        // -1 means not found. The control has no rows to search itself, so typing letters does not
        // move the selection.
        result = -1;
        return true;
    case NM_CLICK:
        Click();
        return true;
    case NM_DBLCLK:
        if (OnDblClick)
            OnDblClick(this);
        return true;
    default:
        return false;
    }
}

// ---- TProgressBar

TProgressBar::TProgressBar(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    CreateSystemControl(PROGRESS_CLASSA, 0);
    SetRange(0, 100);
}

void TProgressBar::SetRange(int min, int max)
{
    FMin = min;
    FMax = max;
    // The 32-bit message takes limits that PBM_SETRANGE could not pack into 16 bits.
    SendMessageA(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(min), max);
}

int TProgressBar::Position() const
{
    return static_cast<int>(SendMessageA(FHandle, PBM_GETPOS, 0, 0));
}

void TProgressBar::SetPosition(int position)
{
    SendMessageA(FHandle, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// ---- TUpDown

TUpDown::TUpDown(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    CreateSystemControl(UPDOWN_CLASSA, UDS_ARROWKEYS | UDS_SETBUDDYINT);
    SetRange(0, 100);
}

void TUpDown::SetOrientation(TUDOrientation orientation)
{
    LONG style = GetWindowLongA(FHandle, GWL_STYLE) & ~UDS_HORZ;
    if (orientation == udHorizontal)
        style |= UDS_HORZ;
    SetWindowLongA(FHandle, GWL_STYLE, style);
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TUpDown::SetRange(int min, int max)
{
    FMin = min;
    FMax = max;
    SendMessageA(FHandle, UDM_SETRANGE32, static_cast<WPARAM>(min), max);
}

void TUpDown::SetIncrement(int step)
{
    FIncrement = step;
    // A single entry starting at 0 seconds, so the step does not speed up while an arrow is held.
    UDACCEL accel{0, static_cast<UINT>(step)};
    SendMessageA(FHandle, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

// Reading also updates FPosition, the last valid value. With a range of 0 to 100 and 40
// remembered, a typed 60 is returned and kept, while a typed 250 or "abc" returns 40.
int TUpDown::Position() const
{
    // An emptied box holds no number, though the system's control reads it as 0.
    if (FAssociate && FAssociate->Text().empty())
        return FPosition;
    BOOL failed = FALSE;
    int position =
        static_cast<int>(SendMessageA(FHandle, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    // Without an associated box the control reports a failed read of the (missing) box.
    if ((!failed || !FAssociate) && position >= FMin && position <= FMax)
        FPosition = position;
    return FPosition;
}

void TUpDown::SetPosition(int position)
{
    // The limits are kept here: 150 in a range of 0 to 100 becomes 100.
    FPosition = std::max(FMin, std::min(FMax, position));
    SendMessageA(FHandle, UDM_SETPOS32, 0, FPosition);
}

void TUpDown::SetAssociate(TWinControl* buddy)
{
    FAssociate = buddy;
    SendMessageA(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->Handle() : nullptr), 0);
    // Sent again after the buddy is known, so that the box shows this position and not the text it
    // held before.
    SendMessageA(FHandle, UDM_SETPOS32, 0, FPosition);
}

void TUpDown::SetThousands(bool thousands)
{
    // The style has the opposite sense: setting it turns the separator off.
    LONG style = GetWindowLongA(FHandle, GWL_STYLE) & ~UDS_NOTHOUSANDS;
    if (!thousands)
        style |= UDS_NOTHOUSANDS;
    SetWindowLongA(FHandle, GWL_STYLE, style);
}

bool TUpDown::ScrollNotify(WORD code)
{
    // The end of a scroll is swallowed without an event; other codes are left to the parent's
    // default handling.
    if (code != SB_THUMBPOSITION)
        return code == SB_ENDSCROLL;
    Position(); // takes the new position into the last valid one
    // While the owner is still loading, a position change raises no click.
    if (!Loading())
        Click();
    return true;
}

// ---- TDateTimePicker

TDateTimePicker::TDateTimePicker(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent)
{
    FColor = clWindow;
    CreateSystemControl(DATETIMEPICK_CLASSA, DTS_TIMEFORMAT | DTS_UPDOWN | WS_TABSTOP);
}

void TDateTimePicker::SetFormat(const std::string& format)
{
    SendMessageA(FHandle, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(format.c_str()));
}

double TDateTimePicker::Time() const
{
    SYSTEMTIME st{};
    if (SendMessageA(FHandle, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
        return 0.0;
    // 06:30:00 gives 23400 / 86400, about 0.2708.
    return (st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond + st.wMilliseconds / 1000.0) / 86400.0;
}

void TDateTimePicker::SetTime(double time)
{
    SYSTEMTIME st{};
    // The message needs a full, valid date as well, so today's is used.
    GetLocalTime(&st);
    // Whole days are dropped, and a negative remainder is moved into the day: -0.25 becomes 0.75,
    // which is 18:00.
    double fraction = time - static_cast<long long>(time);
    if (fraction < 0)
        fraction += 1.0;
    // Rounding can reach 86400000 just before midnight; the remainder turns that into 0, as hour
    // 24 would be invalid.
    long long ms = static_cast<long long>(fraction * 86400000.0 + 0.5) % 86400000LL;
    st.wHour = static_cast<WORD>(ms / 3600000);
    st.wMinute = static_cast<WORD>(ms / 60000 % 60);
    st.wSecond = static_cast<WORD>(ms / 1000 % 60);
    st.wMilliseconds = 0;
    SendMessageA(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

bool TDateTimePicker::Notify(NMHDR* header, LRESULT&)
{
    if (header->code != DTN_DATETIMECHANGE)
        return false;
    if (!Loading() && OnChange)
        OnChange(this);
    return true;
}
