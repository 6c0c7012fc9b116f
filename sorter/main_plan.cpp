#include "main_plan.h"

#include "main_artist.h"

#include <cstddef>
#include <utility>

namespace
{

bool EqualsIgnoringAsciiCase(const std::wstring& text, const wchar_t* upperWord)
{
    std::size_t i = 0;
    for (; upperWord[i] != L'\0'; ++i) {
        if (i >= text.size())
            return false;
        const wchar_t want = upperWord[i];
        const wchar_t have = text[i];
        const bool same =
            (want >= L'A' && want <= L'Z') ? (have == want || have == want - L'A' + L'a') : have == want;
        if (!same)
            return false;
    }
    return i == text.size();
}

// The device names Windows reserves in every folder. COM and LPT are followed by a digit, or by
// the superscripts one to three, which newer systems reserve as well.
bool IsDeviceName(const std::wstring& base)
{
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* word : kPlain)
        if (EqualsIgnoringAsciiCase(base, word))
            return true;
    if (base.size() != 4)
        return false;
    const std::wstring prefix = base.substr(0, 3);
    if (!EqualsIgnoringAsciiCase(prefix, L"COM") && !EqualsIgnoringAsciiCase(prefix, L"LPT"))
        return false;
    const wchar_t last = base[3];
    return (last >= L'0' && last <= L'9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

// The path below the root as the sort computes it: without the root's n characters and the
// backslash after them (none to skip when the root ends with one); the whole path when the root
// is not shorter than it.
std::wstring BelowRoot(const std::wstring& caption, const std::wstring& root)
{
    const std::size_t n = root.size();
    if (n >= caption.size())
        return caption;
    const std::size_t skip = (!root.empty() && root.back() == L'\\') ? n : n + 1;
    return skip >= caption.size() ? std::wstring() : caption.substr(skip);
}

} // namespace

bool IsValidFolderName(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (const wchar_t c : name) {
        if (c < 32)
            return false;
        switch (c) {
        case L'<':
        case L'>':
        case L':':
        case L'"':
        case L'/':
        case L'\\':
        case L'|':
        case L'?':
        case L'*':
            return false;
        default:
            break;
        }
    }
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    // "NUL.txt" and "NUL .txt" name the device too: the part before the first dot, blanks cut.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    return !IsDeviceName(base);
}

bool NamesMp3File(const std::wstring& name)
{
    std::wstring upper = name;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - (L'a' - L'A'));
    return upper.find(L".MP3") != std::wstring::npos;
}

TPlanMatcher::TPlanMatcher(std::vector<std::wstring> captions, const std::vector<std::wstring>& firstCells)
    : FCaptions(std::move(captions))
{
    FFirstCells.reserve(FCaptions.size());
    for (std::size_t i = 0; i < FCaptions.size(); ++i)
        FFirstCells.emplace_back(i < firstCells.size() ? std::wstring_view(firstCells[i])
                                                       : std::wstring_view());
    FBelowRoot.resize(FCaptions.size());
    FSameTexts.assign(FCaptions.size(), 0);
    FValues.assign(FCaptions.size(), 0.0);
    FKnown.assign(FCaptions.size(), 0);
}

void TPlanMatcher::SetRoot(const std::wstring& root)
{
    for (std::size_t i = 0; i < FCaptions.size(); ++i) {
        FBelowRoot[i] = TComparedText(BelowRoot(FCaptions[i], root));
        FSameTexts[i] = FBelowRoot[i].Chars() == FFirstCells[i].Chars();
    }
}

double TPlanMatcher::PlanValue(int folder, const TComparedText& key)
{
    const auto i = static_cast<std::size_t>(folder);
    if (!FKnown[i]) {
        FValues[i] = ComparePercentage(key, FBelowRoot[i]);
        FKnown[i] = 1;
    }
    return FValues[i];
}

bool TPlanMatcher::ProposalHolds(const TComparedText& name, bool nameIsKey, const TPlanHost& host)
{
    // Stopping at the first folder above the setting changes no outcome: the test cannot hold again.
    for (std::size_t k = 0; k < FCaptions.size(); ++k) {
        if (host.AbortFlag)
            break; // judged by the folders seen
        double value;
        if (nameIsKey && FSameTexts[k]) {
            value = PlanValue(static_cast<int>(k), name);
        } else {
            value = ComparePercentage(name, FFirstCells[k]);
        }
        host.ProcessMessages();
        if (value > host.Percentage)
            return false;
    }
    return true;
}

bool TPlanMatcher::MatchKey(const std::wstring& key, const TPlanHost& host,
                            const std::function<void(int, double)>& AddPlanRow,
                            const std::function<void(const std::wstring&)>& Propose)
{
    if (key.size() <= 3)
        return true;
    if (host.AbortFlag)
        return false;
    host.ProcessMessages();
    if (FCaptions.empty()) {
        // Without folders every key is a new artist; no ".MP3" test here.
        Propose(NormalizeArtist(key));
        return true;
    }
    FKnown.assign(FCaptions.size(), 0);
    const std::wstring name = NormalizeArtist(key);
    const bool nameIsKey = name == key;
    const TComparedText comparedKey(key);
    bool proposalTested = false;
    for (int folder = 0; folder < FolderCount(); ++folder) {
        if (host.AbortFlag)
            return false;
        host.ProcessMessages();
        const double value = PlanValue(folder, comparedKey);
        if (value >= host.Percentage) {
            AddPlanRow(folder, value);
        } else if (!proposalTested) {
            // The test depends on the key alone, so once per row gives every later folder's answer.
            proposalTested = true;
            const TComparedText comparedName(name);
            if (ProposalHolds(comparedName, nameIsKey, host) && !NamesMp3File(name))
                Propose(name);
        }
    }
    return true;
}
