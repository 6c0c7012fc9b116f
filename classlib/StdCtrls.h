// Standard controls: label, push button, edit box, memo, list box, check box.
#pragma once

#include "Controls.h"

#include <memory>
#include <string>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Text painted by its parent: transparent over a picture when asked. With AutoSize (the default)
// it takes the size of its text; right-aligned, it keeps its right edge when the text changes.
class TLabel : public TGraphicControl
{
  public:
    TLabel(TComponent* owner, TWinControl* parent);
    void Paint(HDC dc, const RECT& rect) override;
    void Loaded() override { AdjustBounds(); }

    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    // An ampersand marks the next letter as the accelerator (shown underlined) unless this is off.
    bool ShowAccelChar = true;

  protected:
    void TextChanged() override;
    void FontChanged() override;

  private:
    void AdjustBounds();
    HFONT FontHandle();
    std::unique_ptr<TFontHandle> FFontHandle;
    bool FTransparent = false;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
};

class TButton : public TWinControl
{
  public:
    TButton(TComponent* owner, TWinControl* parent);
    // Enter clicks the first enabled default button of the form (unless a focused button takes
    // it); Esc clicks the first enabled cancel button.
    bool Default = false;
    bool Cancel = false;

  protected:
    bool CommandNotify(WORD code) override;
};

class TEdit : public TWinControl
{
  public:
    TEdit(TComponent* owner, TWinControl* parent);
    // Every change of the text, typed or set by code; not while the form's layout loads.
    TNotifyEvent OnChange;
    // The box lost the focus.
    TNotifyEvent OnExit;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    void SetMaxLength(int length);
    void SelectAll();

  protected:
    TEdit(TComponent* owner, TWinControl* parent, DWORD style);
    bool CommandNotify(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit box; its lines are separated by CR LF.
class TMemo : public TEdit
{
  public:
    TMemo(TComponent* owner, TWinControl* parent);
    void SetScrollBars(TScrollStyle bars);

    // The lines, as a list.
    class TLines
    {
      public:
        explicit TLines(TMemo& memo) : FMemo(memo) {}
        void Add(const std::string& line);
        void Clear();
        int Count() const;
        std::string operator[](int index) const;

      private:
        TMemo& FMemo;
    } Lines{*this};
};

class TListBox : public TWinControl
{
  public:
    TListBox(TComponent* owner, TWinControl* parent);

    class TItems
    {
      public:
        explicit TItems(TListBox& box) : FBox(box) {}
        int Add(const std::string& item);
        void Delete(int index);
        void Clear();
        int Count() const;
        std::string operator[](int index) const;
        // The index of the item equal to text, ignoring case, or -1.
        int IndexOf(const std::string& text) const;
        // Hold painting while many items are added: a shown list box otherwise repaints (its scroll
        // bar at least) for every item. Pairs nest; the last EndUpdate shows the items.
        void BeginUpdate();
        void EndUpdate();

      private:
        TListBox& FBox;
        int FUpdating = 0;
    } Items{*this};

    int ItemIndex() const;
    void SetItemIndex(int index);
    // OnClick: the user changed the selection.

  protected:
    bool CommandNotify(WORD code) override;
};

class TCheckBox : public TWinControl
{
  public:
    TCheckBox(TComponent* owner, TWinControl* parent);
    bool Checked() const;
    // A change of the tick runs OnClick, also when made here (but not while the layout loads).
    void SetChecked(bool checked);

  protected:
    bool CommandNotify(WORD code) override;
};
