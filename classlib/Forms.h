// clang-format off
// Forms: top-level windows whose controls are declared as data beside the form class.
//
// How to write a form
// -------------------
// 1. Derive from TForm. Give the class a typed member for each control its code touches, and
//    its handlers as member functions (each takes the sender; mouse handlers also the button,
//    shift state and position inside the control; OnClose also the close action):
//
//        class TfrmDemo : public TForm {
//          public:
//            using TForm::TForm;
//            static const TLayout Layout;           // the declared layout, see below
//            TEdit* edtName = nullptr;              // filled from the layout
//            TButton* btnOk = nullptr;
//            void FormShow(TObject* Sender);
//            void btnOkClick(TObject* Sender);
//            void edtNameChange(TObject* Sender);
//            void tmrPollTimer(TObject* Sender);
//        };
//
// 2. Declare the layout as data in the form's .cpp. The form line holds the window's own
//    properties and events; then one line per component, in z-order (a later control covers an
//    earlier one where they overlap; windowed controls always lie above pictures and labels).
//    Ctl(&TfrmDemo::member, "name") fills the typed member; Ctl<TLabel>("name") declares a
//    control without one. A parent is named with .Parent("pnlName") and must be declared before
//    its children; menu items name their popup menu as parent. Events bind to the form's own
//    methods, checked by the compiler (a handler of the wrong signature, or an event the control
//    does not have, does not compile). Anything else a control offers goes through
//    .Set([](TUpDown& u) { ... }).
//
//        const TLayout TfrmDemo::Layout = {
//            TFormDecl("Demo").Position(100, 80).ClientSize(300, 120).Border(bsNone).Visible()
//                .OnShow(&TfrmDemo::FormShow),
//            {
//                Ctl<TImage>("imgBack").Bounds(0, 0, 300, 120)
//                    .Set([](TImage& i) { i.LoadPicture("DEMOBACK"); i.SetStretch(true); }),
//                Ctl<TLabel>("lblName").At(8, 8).Caption("Name:")
//                    .Font(TFont{"Arial", 8, fsBold, clWhite}).Set([](TLabel& l) { l.SetTransparent(true); }),
//                Ctl(&TfrmDemo::edtName, "edtName").Bounds(8, 28, 200, 21).Hint("Your name")
//                    .OnChange(&TfrmDemo::edtNameChange),
//                Ctl(&TfrmDemo::btnOk, "btnOk").Bounds(8, 60, 75, 25).Caption("&Ok").Disabled()
//                    .Set([](TButton& b) { b.Default = true; }).OnClick(&TfrmDemo::btnOkClick),
//                Ctl<TTimer>("tmrPoll").Set([](TTimer& t) { t.SetInterval(1000); })
//                    .OnTimer(&TfrmDemo::tmrPollTimer),
//            }};
//
//    Declaration helpers: Parent, Bounds, At (position only; labels and pictures size
//    themselves), Text/Caption, Hint, Cursor, Font, Color, Disabled, Hidden, SendToBack,
//    TabOrder, Set (anything else, typed), PopupMenu/Images/Associate (other components by
//    name), OnClick, OnChange, OnExit, OnMouseDown, OnMouseUp, OnTimer, OnPopup, OnException,
//    and On(&TControlClass::OnEvent, &TfrmDemo::Handler) for any other event.
//    Components: TImage, TPanel, TTimer (ExtCtrls.h); TLabel, TButton, TEdit, TMemo, TListBox,
//    TCheckBox (StdCtrls.h); TListView, TProgressBar, TUpDown, TDateTimePicker (ComCtrls.h);
//    TImageList (ImgList.h); TPopupMenu, TMenuItem (Menus.h); TShellTreeView (ShellCtrls.h);
//    TApplicationEvents (Application.h).
//
// 3. Create it: Application->CreateForm(&frmDemo) (the first form created is the main form; the
//    variable is set before OnCreate runs). Building runs the setters with every event still
//    unbound, so no change handler fires while the layout loads; then it binds the events, runs
//    OnCreate and, for a form declared Visible(), shows it (OnShow).
//
// Exceptions: an exception that escapes a handler goes to the application's exception handler
// (Application->OnException, or a TApplicationEvents component's OnException bound in a layout);
// the rest of that handler does not run and the message loop goes on.
// clang-format on
#pragma once

#include "Application.h"
#include "Controls.h"
#include "Menus.h"
#include "SysUtils.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class TForm;
class TButton;

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// The form's own properties and events.
class TFormDecl
{
  public:
    explicit TFormDecl(std::string caption = "") : FCaption(std::move(caption)) {}
    TFormDecl& Position(int left, int top)
    {
        FLeft = left;
        FTop = top;
        return *this;
    }
    TFormDecl& CenterOnScreen()
    {
        FCentered = true;
        return *this;
    }
    TFormDecl& ClientSize(int width, int height)
    {
        FClientWidth = width;
        FClientHeight = height;
        return *this;
    }
    TFormDecl& Border(TBorderStyle style)
    {
        FBorder = style;
        return *this;
    }
    TFormDecl& StayOnTop()
    {
        FStayOnTop = true;
        return *this;
    }
    TFormDecl& Visible()
    {
        FVisible = true;
        return *this;
    }
    TFormDecl& Font(const TFont& font)
    {
        FFont = font;
        return *this;
    }
    TFormDecl& Color(TColor color)
    {
        FColor = color;
        return *this;
    }
    // An icon resource of the running module for the window.
    TFormDecl& Icon(const char* resource)
    {
        FIcon = resource;
        return *this;
    }
    template <class F> TFormDecl& OnCreate(void (F::*handler)(TObject*))
    {
        return Bind(&TForm_OnCreate, handler);
    }
    template <class F> TFormDecl& OnShow(void (F::*handler)(TObject*))
    {
        return Bind(&TForm_OnShow, handler);
    }
    template <class F> TFormDecl& OnHide(void (F::*handler)(TObject*))
    {
        return Bind(&TForm_OnHide, handler);
    }
    template <class F> TFormDecl& OnClose(void (F::*handler)(TObject*, TCloseAction&));

  private:
    static TNotifyEvent& TForm_OnCreate(TForm& f);
    static TNotifyEvent& TForm_OnShow(TForm& f);
    static TNotifyEvent& TForm_OnHide(TForm& f);
    template <class F> TFormDecl& Bind(TNotifyEvent& (*event)(TForm&), void (F::*handler)(TObject*));

    std::string FCaption;
    int FLeft = 0, FTop = 0;
    bool FCentered = false;
    int FClientWidth = 320, FClientHeight = 240;
    TBorderStyle FBorder = bsSingle;
    bool FStayOnTop = false;
    bool FVisible = false;
    TFont FFont;
    TColor FColor = clBtnFace;
    std::string FIcon;
    std::vector<std::function<void(TForm&)>> FEvents;
    friend class TForm;
};

// One component of a layout, type-erased. Built by the typed TDecl<T> below.
struct TCtlDecl {
    std::string Name;
    std::string ParentName;
    std::function<TComponent*(TForm& form, TComponent* parent)> Create;
    // Property setters, run while the form is loading.
    std::vector<std::function<void(TComponent&)>> Setters;
    // References to other components by name, resolved when all exist.
    std::vector<std::function<void(TComponent&, TForm&)>> Links;
    // The typed member and the event handlers, bound after every component is built.
    std::vector<std::function<void(TComponent&, TForm&)>> Binders;
};

struct TLayout {
    TFormDecl Form;
    std::vector<TCtlDecl> Controls;
};

template <class T> class TDecl : public TCtlDecl
{
  public:
    explicit TDecl(const char* name);

    TDecl& Parent(const char* name)
    {
        ParentName = name;
        return *this;
    }
    template <class Fn> TDecl& Set(Fn fn)
    {
        Setters.push_back([fn](TComponent& c) { fn(static_cast<T&>(c)); });
        return *this;
    }
    TDecl& Bounds(int left, int top, int width, int height)
    {
        return Set([=](T& c) { c.SetBounds(left, top, width, height); });
    }
    // Position only: the control keeps its own (or its picture's or text's) size.
    TDecl& At(int left, int top)
    {
        return Set([=](T& c) { c.SetBounds(left, top, c.Width(), c.Height()); });
    }
    TDecl& Text(const std::string& text)
    {
        return Set([=](T& c) { c.SetText(text); });
    }
    TDecl& Caption(const std::string& text)
    {
        return Set([=](T& c) { c.SetCaption(text); });
    }
    TDecl& Hint(const std::string& hint)
    {
        return Set([=](T& c) { c.SetHint(hint); });
    }
    TDecl& Cursor(TCursor cursor)
    {
        return Set([=](T& c) { c.SetCursor(cursor); });
    }
    TDecl& Font(const TFont& font)
    {
        return Set([=](T& c) { c.SetFont(font); });
    }
    TDecl& Color(TColor color)
    {
        return Set([=](T& c) { c.SetColor(color); });
    }
    TDecl& Disabled()
    {
        return Set([](T& c) { c.SetEnabled(false); });
    }
    TDecl& Hidden()
    {
        return Set([](T& c) { c.SetVisible(false); });
    }
    TDecl& SendToBack()
    {
        return Set([](T& c) { c.SendToBack(); });
    }
    TDecl& TabOrder(int order)
    {
        return Set([=](T& c) { c.SetTabOrder(order); });
    }

    // References by name.
    template <class C, class U> TDecl& Link(const char* name, void (C::*setter)(U*))
    {
        static_assert(std::is_base_of<C, T>::value, "the setter belongs to another kind of component");
        std::string target = name;
        Links.push_back(
            [=](TComponent& c, TForm& f) { (static_cast<T&>(c).*setter)(&FindTyped<U>(f, target)); });
        return *this;
    }
    TDecl& PopupMenu(const char* name) { return Link(name, &T::SetPopupMenu); }
    TDecl& Images(const char* name) { return Link(name, &T::SetImages); }
    TDecl& Associate(const char* name) { return Link(name, &T::SetAssociate); }

    // Events, bound to the form's own methods.
    template <class C, class F, class... A>
    TDecl& On(std::function<void(A...)> C::*event, void (F::*handler)(A...))
    {
        static_assert(std::is_base_of<C, T>::value, "the event belongs to another kind of component");
        Binders.push_back([=](TComponent& c, TForm& f) {
            F* form = &dynamic_cast<F&>(f);
            static_cast<T&>(c).*event = [form, handler](A... args) { (form->*handler)(args...); };
        });
        return *this;
    }
    template <class H> TDecl& OnClick(H handler) { return On(&T::OnClick, handler); }
    template <class H> TDecl& OnChange(H handler) { return On(&T::OnChange, handler); }
    template <class H> TDecl& OnExit(H handler) { return On(&T::OnExit, handler); }
    template <class H> TDecl& OnMouseDown(H handler) { return On(&T::OnMouseDown, handler); }
    template <class H> TDecl& OnMouseUp(H handler) { return On(&T::OnMouseUp, handler); }
    template <class H> TDecl& OnTimer(H handler) { return On(&T::OnTimer, handler); }
    template <class H> TDecl& OnPopup(H handler) { return On(&T::OnPopup, handler); }
    template <class H> TDecl& OnException(H handler) { return On(&T::OnException, handler); }

    template <class U> static U& FindTyped(TForm& form, const std::string& name);
};

// A declared component whose typed member of form F is filled.
template <class F, class T> TDecl<T> Ctl(T* F::*member, const char* name)
{
    TDecl<T> decl(name);
    decl.Binders.insert(decl.Binders.begin(), [member](TComponent& c, TForm& f) {
        dynamic_cast<F&>(f).*member = &static_cast<T&>(c);
    });
    return decl;
}
// A declared component that the form's code does not touch.
template <class T> TDecl<T> Ctl(const char* name)
{
    return TDecl<T>(name);
}

class TForm : public TCustomControl
{
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Builds the window and its controls from the layout (see the note at the top), then runs
    // OnCreate and shows the form when the layout says so.
    void Build(const TLayout& layout);

    // The component of that name and type; raises Exception when there is none.
    template <class T> T& Find(const std::string& name)
    {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throw Exception("Component " + name + " not found, or of another kind");
        return *c;
    }

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool onTop);
    TBorderStyle BorderStyle() const { return FBorder; }

    // Showing from hidden runs OnShow; hiding runs OnHide.
    void SetVisible(bool visible) override;
    // Shows a hidden form without running OnShow: for a window that was only put out of sight
    // and comes back as it was left, not one that opens anew.
    void ShowAgain();
    // Runs OnClose; unless it answers caNone, hides the form, and closing the main form ends the
    // program (Application->Terminate).
    void Close();
    void BringToFront();

    // Enter, Esc and Tab: default and cancel buttons, tab order. True when the key was used.
    bool DialogKey(const MSG& msg);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;

  protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void BoundsChanged() override;

  private:
    void Fire(const TNotifyEvent& event);
    TButton* FindButton(TWinControl* parent, bool cancel);
    static void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& stops);
    DWORD Style() const;
    DWORD ExStyle() const;

    TBorderStyle FBorder = bsSingle;
    bool FStayOnTop = false;
    HICON FIconSmall = nullptr;
    HICON FIconBig = nullptr;
};

// ---- templates

template <class T> TDecl<T>::TDecl(const char* name)
{
    Name = name;
    Create = [](TForm& form, TComponent* parent) -> TComponent* {
        if constexpr (std::is_base_of<TControl, T>::value) {
            TWinControl* winParent = parent ? dynamic_cast<TWinControl*>(parent) : &form;
            if (!winParent)
                throw Exception("The parent of a control must be a windowed control");
            return new T(&form, winParent);
        } else if constexpr (std::is_base_of<TMenuItem, T>::value) {
            auto* menu = dynamic_cast<TPopupMenu*>(parent);
            if (!menu)
                throw Exception("The parent of a menu item must be a popup menu");
            return new T(&form, menu);
        } else {
            return new T(&form);
        }
    };
}

template <class T> template <class U> U& TDecl<T>::FindTyped(TForm& form, const std::string& name)
{
    return form.template Find<U>(name);
}

template <class F> TFormDecl& TFormDecl::Bind(TNotifyEvent& (*event)(TForm&), void (F::*handler)(TObject*))
{
    FEvents.push_back([=](TForm& f) {
        F* form = &dynamic_cast<F&>(f);
        event(f) = [form, handler](TObject* sender) { (form->*handler)(sender); };
    });
    return *this;
}

template <class F> TFormDecl& TFormDecl::OnClose(void (F::*handler)(TObject*, TCloseAction&))
{
    FEvents.push_back([=](TForm& f) {
        F* form = &dynamic_cast<F&>(f);
        f.OnClose = [form, handler](TObject* sender, TCloseAction& action) {
            (form->*handler)(sender, action);
        };
    });
    return *this;
}

template <class T> T* TApplication::CreateForm(T** ref)
{
    T* form = new T(this);
    if (ref)
        *ref = form;
    form->Build(T::Layout);
    return form;
}
