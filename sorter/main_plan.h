// The sort's matching of source keys against destination folders, and the check that a proposed
// folder name is safe to create. No window here: the main window feeds in its rows and takes the
// plan rows and proposals through callbacks, so the rules build and are tested on their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "main_artist.h"

// True when name can be made as one folder directly below another on Windows: not empty, no
// character below 32, none of < > : " / \ | ? *, no trailing dot or blank, and not a device name
// (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, also with an extension). Tested on the
// name's characters, not on its 8-bit bytes, where a two-byte character may hold the code of "\".
bool IsValidFolderName(const std::wstring& name);

// True when the upper-cased name holds ".MP3": a key made from a file name that kept its extension.
bool NamesMp3File(const std::wstring& name);

// What the matcher needs from its caller while it runs.
struct TPlanHost {
    // Lets pending messages run. What their handlers change leaves the root given to SetRoot as
    // it is: a sort matches below the root it started with.
    std::function<void()> ProcessMessages;
    // Set by Abort; read before every folder and every comparison.
    const bool& AbortFlag;
    // The current percentage setting, read at every comparison.
    const std::uint8_t& Percentage;
};

// The destination folders of one sort, prepared once: each folder's path below the root (for the
// plan test) and the first cell its list row shows (for the proposal test). The values of a key
// against a folder are computed at most once per source row; where the proposal test compares the
// same texts as the plan test, it reuses them.
class TPlanMatcher
{
  public:
    // captions: the folders' full paths; firstCells: their rows' first cells, in list order.
    TPlanMatcher(std::vector<std::wstring> captions, const std::vector<std::wstring>& firstCells);

    int FolderCount() const { return static_cast<int>(FCaptions.size()); }

    // Makes the paths below root that the plan test compares; called before the rows are matched.
    void SetRoot(const std::wstring& root);

    // Matches one source row's key. A key of 3 characters or fewer takes no part. Without folders,
    // the key's name is proposed. Otherwise every folder whose percentage reaches the setting gives
    // AddPlanRow(folder index, percentage), in folder order, and at the first folder below it the
    // proposal test runs: the name is proposed when no folder's first cell scores above the
    // setting and the name holds no ".MP3". Propose is called with the name; the caller skips
    // names it lists already. False when AbortFlag ended the row (the sort then stops).
    bool MatchKey(const std::wstring& key, const TPlanHost& host,
                  const std::function<void(int folder, double percentage)>& AddPlanRow,
                  const std::function<void(const std::wstring& name)>& Propose);

  private:
    bool ProposalHolds(const TComparedText& name, bool nameIsKey, const TPlanHost& host);
    double PlanValue(int folder, const TComparedText& key);

    std::vector<std::wstring> FCaptions;
    // Both texts of each folder as the comparison reads them, prepared once rather than at every
    // comparison.
    std::vector<TComparedText> FFirstCells;
    std::vector<TComparedText> FBelowRoot;
    // The folder's first cell equals its path below the root, so both tests compare the same texts.
    std::vector<char> FSameTexts;
    // Values of the current key against each folder; FKnown marks those already computed.
    std::vector<double> FValues;
    std::vector<char> FKnown;
};
