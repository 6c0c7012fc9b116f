// Exceptions never cross a window procedure or a timer callback: they reach the application's
// handler, the rest of the interrupted handler does not run, and the message loop goes on.
#include "WindowTestSupport.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <memory>
#include <stdexcept>

namespace
{

// The click, change, timer and create handlers throw after at most raising a counter, so a test
// can tell from the counters and from Handled how far each one got and where its exception went.
class TThrowingForm : public TForm
{
  public:
    using TForm::TForm;
    static const TLayout Layout;

    TButton* btnThrow = nullptr;
    TButton* btnLoop = nullptr;
    TEdit* edtThrow = nullptr;
    TImage* imgThrow = nullptr;
    TTimer* tmrThrow = nullptr;
    TApplicationEvents* Events = nullptr;

    int AfterThrow = 0, LoopFinished = 0, TimerTicks = 0, CreateRanToEnd = 0;
    // Messages in the order they reached EventsException. "bad setting" comes first, because
    // FormCreate throws while Build runs, so later checks look at back().
    std::vector<std::string> Handled;

    void FormCreate(TObject*) { throw EConvertError("bad setting"); }
    void btnThrowClick(TObject*)
    {
        throw Exception("button failed");
        ++AfterThrow;
    }
    void edtThrowChange(TObject*) { throw std::runtime_error("change failed"); }
    // An int carries no what() text, so the report for this one is the fixed "An unknown error
    // occurred".
    void imgThrowClick(TObject*) { throw 42; }
    // A long operation that lets the loop run: a click on the throwing button meanwhile is handled
    // and reported, and the operation goes on to its end.
    void btnLoopClick(TObject*)
    {
        // Posted rather than sent: the click waits in the queue until ProcessMessages below takes
        // it, so the exception arises inside the nested loop.
        PostMessageA(btnThrow->Handle(), BM_CLICK, 0, 0);
        DWORD start = GetTickCount();
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: start
        // 0xFFFFFFF0 and now 0x10 give 0x20, or 32 ms.
        while (GetTickCount() - start < 200) {
            Application->ProcessMessages();
            Sleep(1);
        }
        // Reached only if the exception of the posted click did not come out through
        // ProcessMessages.
        ++LoopFinished;
    }
    void tmrThrowTimer(TObject*)
    {
        // Counted before the throw, so failing ticks are counted too.
        ++TimerTicks;
        throw Exception("tick failed");
    }
    void EventsException(TObject*, const std::exception& e) { Handled.push_back(e.what()); }
};

const TLayout TThrowingForm::Layout = {
    TFormDecl("Throwing")
        .Position(10, 10)
        .ClientSize(300, 200)
        .Border(bsNone)
        .Visible()
        .OnCreate(&TThrowingForm::FormCreate),
    {
        Ctl(&TThrowingForm::Events, "ApplicationEvents").OnException(&TThrowingForm::EventsException),
        Ctl(&TThrowingForm::imgThrow, "imgThrow")
            .Bounds(0, 0, 300, 25)
            .OnClick(&TThrowingForm::imgThrowClick),
        Ctl(&TThrowingForm::btnThrow, "btnThrow")
            .Bounds(10, 40, 75, 25)
            .Caption("Throw")
            .OnClick(&TThrowingForm::btnThrowClick),
        Ctl(&TThrowingForm::btnLoop, "btnLoop")
            .Bounds(90, 40, 75, 25)
            .Caption("Loop")
            .OnClick(&TThrowingForm::btnLoopClick),
        Ctl(&TThrowingForm::edtThrow, "edtThrow")
            .Bounds(10, 80, 100, 21)
            .OnChange(&TThrowingForm::edtThrowChange),
        Ctl(&TThrowingForm::tmrThrow, "tmrThrow")
            .Set([](TTimer& t) {
                // Left disabled so that no tick adds reports to the other tests; the timer test
                // enables it itself.
                t.SetInterval(15);
                t.SetEnabled(false);
            })
            .OnTimer(&TThrowingForm::tmrThrowTimer),
    }};

class ExceptionDispatch : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The form needs Application set up by the base class, and Build already runs FormCreate
        // with its exception, which must not escape from here.
        Form.reset(new TThrowingForm(Application));
        Form->Build(TThrowingForm::Layout);
    }
    void TearDown() override
    {
        // The form goes before the base class tears down what it was built on.
        Form.reset();
        WindowTest::TearDown();
    }
    std::unique_ptr<TThrowingForm> Form;
};

TEST_F(ExceptionDispatch, FailureInOnCreateIsHandledAndTheFormStillShows)
{
    EXPECT_EQ(Form->Handled, (std::vector<std::string>{"bad setting"}));
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
}

TEST_F(ExceptionDispatch, ApplicationEventsComponentTakesPrecedenceOverOnException)
{
    // SendMessage returns after the click handler has been left, so the results can be checked at
    // once.
    SendMessageA(Form->btnThrow->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Form->Handled.back(), "button failed");
    EXPECT_EQ(Form->AfterThrow, 0) << "the rest of the handler does not run";
    EXPECT_TRUE(Errors.empty());
    // Without a handler on the component, the same failure goes to the fixture's Errors and
    // ErrorSenders instead.
    Form->Events->OnException = nullptr;
    SendMessageA(Form->btnThrow->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Errors, (std::vector<std::string>{"button failed"}));
    EXPECT_EQ(ErrorSenders.back(), Form.get()) << "the window that dispatched the click";
}

TEST_F(ExceptionDispatch, EveryKindOfExceptionFromEveryKindOfEventIsHandled)
{
    Form->Events->OnException = nullptr;
    Form->edtThrow->SetText("x");  // the change handler throws a std::runtime_error
    // The picture covers x 0 to 299 and y 0 to 24 of the client area, so (5, 5) hits it.
    ClickAt(Form->Handle(), 5, 5); // the picture's click throws an int
    EXPECT_EQ(Errors, (std::vector<std::string>{"change failed", "An unknown error occurred"}));
    EXPECT_EQ(Form->edtThrow->Text(), "x") << "the change itself stays";
}

TEST_F(ExceptionDispatch, NestedLoopGoesOnAfterAFailureInsideIt)
{
    Form->Events->OnException = nullptr;
    SendMessageA(Form->btnLoop->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(Form->LoopFinished, 1);
    EXPECT_EQ(Errors, (std::vector<std::string>{"button failed"}));
}

TEST_F(ExceptionDispatch, TimerGoesOnTickingAfterItsHandlerFails)
{
    Form->Events->OnException = nullptr;
    Form->tmrThrow->SetEnabled(true);
    // A third tick proves that the timer outlived two failures.
    EXPECT_TRUE(PumpUntil([&] { return Form->TimerTicks >= 3; }));
    Form->tmrThrow->SetEnabled(false);
    // Stops the test here if there are too few entries, since the lines below index into the
    // vectors.
    ASSERT_GE(Errors.size(), 3u);
    EXPECT_EQ(Errors[0], "tick failed");
    // A tick has no dispatching window, so the timer itself is the sender, unlike the form for a
    // click.
    EXPECT_EQ(ErrorSenders[0], Form->tmrThrow);
}

TEST_F(ExceptionDispatch, FailingExceptionHandlerDoesNotEndTheProgram)
{
    Form->Events->OnException = [](TObject*, const std::exception&) {
        throw Exception("handler failed too");
    };
    SendMessageA(Form->btnThrow->Handle(), BM_CLICK, 0, 0);
    Pump(20);
    Form->Events->OnException = nullptr;
    SendMessageA(Form->btnThrow->Handle(), BM_CLICK, 0, 0);
    // The first click went to the failing handler, so neither its message nor "handler failed too"
    // is listed; the second shows that reporting works again.
    EXPECT_EQ(Errors, (std::vector<std::string>{"button failed"}));
}

} // namespace
