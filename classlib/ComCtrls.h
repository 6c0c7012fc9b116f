// Common controls: report-style list view, progress bar, up-down, time picker.
#pragma once

#include "Controls.h"
#include "ImgList.h"

#include <deque>
#include <string>
#include <vector>

struct TListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    int ImageIndex = -1;
};

// A report-style list view. The rows live here and the control asks for what it shows (a
// virtual list), so tens of thousands of rows fill fast. A row changed after Add shows its new
// contents when the list next paints; call UpdateItem to paint it at once. New rows reach the
// control in batches: at the latest after CountSyncDelay ms (longer where setting the count is
// slow), or as soon as anything but painting and mouse movement asks the control (a row count
// changes its scroll bars, which is slow).
class TListView : public TWinControl
{
  public:
    TListView(TComponent* owner, TWinControl* parent);

    void AddColumn(const std::string& caption, int width);
    int ColumnCount() const { return FColumns; }

    // A new row at the end; the reference stays valid until that row is deleted or the list cleared.
    TListItem& Add();
    TListItem& Add(const std::string& caption, const std::vector<std::string>& subItems = {},
                   int imageIndex = -1);
    int Count() const { return static_cast<int>(FItems.size()); }
    TListItem& Item(int index);
    void Delete(int index);
    void Clear();
    void UpdateItem(int index);
    // Hold painting and the row count while many rows are added.
    void BeginUpdate();
    void EndUpdate();

    // The selected row, or -1.
    int ItemIndex() const;
    void SetItemIndex(int index);

    void SetImages(TImageList* images);
    TImageList* Images() const { return FImages; }
    void SetRowSelect(bool rowSelect);

    TNotifyEvent OnDblClick;

    static constexpr UINT CountSyncDelay = 100;

  protected:
    bool Notify(NMHDR* header, LRESULT& result) override;
    HBRUSH CtlColor(HDC dc) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    void CountChanged();
    void SyncCount();
    bool FCountDirty = false;
    UINT FSyncDelay = CountSyncDelay;
    bool FSyncing = false;
    std::deque<TListItem> FItems;
    TImageList* FImages = nullptr;
    int FColumns = 0;
    int FUpdating = 0;
};

class TProgressBar : public TWinControl
{
  public:
    TProgressBar(TComponent* owner, TWinControl* parent);
    void SetRange(int min, int max);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const;
    void SetPosition(int position);

  private:
    int FMin = 0;
    int FMax = 100;
};

enum TUDOrientation { udHorizontal, udVertical };

// Up-down arrows. With an associated edit box the box shows the position (with the user's
// thousands separator unless Thousands is off), and a whole number typed there within the range
// becomes the position when it is read; other text, an empty box included, leaves the last valid
// position.
class TUpDown : public TWinControl
{
  public:
    TUpDown(TComponent* owner, TWinControl* parent);
    void SetOrientation(TUDOrientation orientation);
    void SetRange(int min, int max);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetIncrement(int step);
    int Increment() const { return FIncrement; }
    int Position() const;
    void SetPosition(int position);
    void SetAssociate(TWinControl* buddy);
    TWinControl* Associate() const { return FAssociate; }
    void SetThousands(bool thousands);

  protected:
    bool ScrollNotify(WORD code) override;

  private:
    int FMin = 0;
    int FMax = 100;
    int FIncrement = 1;
    mutable int FPosition = 0;
    TWinControl* FAssociate = nullptr;
};

// A time picker (time kind): the time of day as a fraction of a day.
class TDateTimePicker : public TWinControl
{
  public:
    TDateTimePicker(TComponent* owner, TWinControl* parent);
    // The display format, e.g. "HH:mm:ss".
    void SetFormat(const std::string& format);
    double Time() const;
    void SetTime(double time);
    TNotifyEvent OnChange;

  protected:
    bool Notify(NMHDR* header, LRESULT& result) override;
};
