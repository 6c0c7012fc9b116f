// Lines for the main window's Details memo from a long loop. A memo update costs several
// milliseconds under Wine, more than reading a tag, and the file walk adds one line per file; so
// the lines reach the memo when pending messages are about to be handled (the only time the window
// paints or another handler runs), at most ShowInterval ms apart, and when the writer goes, also
// when an error ends the loop. The memo then holds exactly what it would hold had every line been
// written at once; in between it may show a line that is up to ShowInterval ms old.
#pragma once

#include <string>

#include "Application.h"
#include "StdCtrls.h"
#include "main_files.h"

class TDeferredDetails
{
  public:
    explicit TDeferredDetails(TMemo& memo) : FMemo(memo) {}
    ~TDeferredDetails() { Flush(); }
    TDeferredDetails(const TDeferredDetails&) = delete;
    TDeferredDetails& operator=(const TDeferredDetails&) = delete;

    void Clear()
    {
        FCleared = true;
        FText.clear();
    }
    void Add(const std::string& line)
    {
        // As the memo adds a line: a line break before it unless the memo is empty.
        const bool memoEmpty = FText.empty() && (FCleared || FMemo.Lines.Count() == 0);
        if (!memoEmpty)
            FText += "\r\n";
        FText += line;
    }
    // Clears and adds one line: the progress line of a loop.
    void Show(const std::string& line)
    {
        Clear();
        Add(line);
    }

    // Ten updates a second read as continuous progress.
    static constexpr DWORD ShowInterval = 100;

    // Lets pending messages run when the application's throttle allows, the memo brought up to
    // date first when its last update is ShowInterval ms old.
    void ProcessMessages()
    {
        if (!Application->ProcessMessagesDue())
            return;
        if (GetTickCount() - FLastShown >= ShowInterval)
            Flush();
        Application->ProcessMessages();
    }

    void Flush()
    {
        FLastShown = GetTickCount();
        if (FCleared && !FText.empty() && FText.find('\n') == std::string::npos) {
            // A progress line: one text change instead of a clear and an add.
            FMemo.SetText(FText);
            FCleared = false;
            FText.clear();
            return;
        }
        if (FCleared)
            FMemo.Lines.Clear();
        FCleared = false;
        if (FText.empty())
            return;
        // The memo puts the first line break itself when it holds text.
        const bool leadingBreak = FText.compare(0, 2, "\r\n") == 0;
        FMemo.Lines.Add(leadingBreak ? FText.substr(2) : FText);
        FText.clear();
    }

    // A walk reporting into this writer.
    WalkHost Host(const bool& abortFlag)
    {
        return WalkHost{[this] { Clear(); }, [this](const std::string& line) { Add(line); },
                        [this] { ProcessMessages(); }, abortFlag};
    }

  private:
    TMemo& FMemo;
    // Text to append, with the line breaks the memo would put between the lines.
    std::string FText;
    bool FCleared = false;
    DWORD FLastShown = 0;
};
