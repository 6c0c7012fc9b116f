// The application object: COM and common controls, the task-bar window, the forms, the message
// loop, minimising and restoring, and the one place where exceptions of event handlers end up.
#pragma once

#include "Controls.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

// A window that only receives messages (timers, tray callbacks). Its handler runs on the thread
// that made it; an exception from it goes to the application's exception handler.
class TMessageWindow
{
  public:
    using THandler = std::function<LRESULT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;
    // Message-only: the lightest kind, but the system's broadcasts to all top-level windows pass
    // it by. Hidden top-level: never shown and never on the task bar, and it hears broadcasts too
    // (such as the shell's message after the task bar is re-created).
    enum TKind { MessageOnly, HiddenTopLevel };
    explicit TMessageWindow(THandler handler, TKind kind = MessageOnly);
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;
    HWND Handle() const { return FHandle; }

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND FHandle = nullptr;
    THandler FHandler;
};

class TApplication : public TComponent
{
  public:
    TApplication();
    ~TApplication() override;

    // COM for this thread (single-threaded apartment), the common controls, the task-bar window.
    void Initialize();

    std::string Title() const { return FTitle; }
    void SetTitle(const std::string& title);
    HICON Icon() const { return FIcon; }
    // The icon of the task-bar window; the caller keeps ownership.
    void SetIcon(HICON icon);
    // The hidden window that carries the task-bar button and owns every form.
    HWND Handle() const { return FHandle; }

    // Creates a form of class T owned by the application and builds it from T::Layout; the first
    // form created is the main form. ref, when given, is set before the form's OnCreate runs.
    // (Defined in Forms.h.)
    template <class T> T* CreateForm(T** ref = nullptr);
    TForm* MainForm() const { return FMainForm; }

    // The message loop, until Terminate or the main form closes.
    void Run();
    // Handles the messages waiting now. Long loops call it often: it returns at once when it ran
    // less than ProcessMessagesInterval ms ago, so the loop does not spend its time here.
    void ProcessMessages();
    // Handles the messages waiting now, without throttling.
    void HandleMessages();
    static constexpr DWORD ProcessMessagesInterval = 10;
    // True when ProcessMessages would handle the waiting messages now rather than return at once,
    // so a loop can first bring up to date what they would paint.
    bool ProcessMessagesDue() const { return GetTickCount() - FLastProcess >= ProcessMessagesInterval; }
    void Terminate();
    bool Terminated() const { return FTerminated; }

    void Minimize();
    void Restore();
    bool Minimized() const { return FMinimized; }
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    // Every exception that an event handler lets escape comes here (call it inside a catch block).
    // The registered TApplicationEvents handlers run, else OnException, else a message box.
    // Nothing that happens here ends the program.
    void HandleException(TObject* sender);
    TExceptionEvent OnException;
    void ShowException(const std::exception& e);

    // Internal: registration of forms and application-events components.
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    const std::vector<TForm*>& Forms() const { return FForms; }
    void AddEvents(class TApplicationEvents* events);
    void RemoveEvents(class TApplicationEvents* events);

  private:
    bool DispatchOne(MSG& msg);
    void ReportException(TObject* sender, const std::exception& e);
    static LRESULT CALLBACK StaticAppProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT AppWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::string FTitle;
    HICON FIcon = nullptr;
    HWND FHandle = nullptr;
    TForm* FMainForm = nullptr;
    std::vector<TForm*> FForms;
    std::vector<class TApplicationEvents*> FEvents;
    bool FTerminated = false;
    bool FMinimized = false;
    bool FComInitialized = false;
    DWORD FLastProcess = 0;
};

extern TApplication* Application;

// A component that takes the application's events for the form it sits on (its OnException is
// bound in the form's layout).
class TApplicationEvents : public TComponent
{
  public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;
    TExceptionEvent OnException;
    // After the application's own OnRestore, when a minimised application has been restored.
    TNotifyEvent OnRestore;
};
