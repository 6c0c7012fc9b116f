// Kadrelle.exe as a user meets it: the program is started with its settings in the registry and a
// source and a destination tree of tagged MP3 files; one test presses "Start sort", then "Move
// files", and checks where every file ended; another sends the program into the notification area
// and brings it back with the real mouse; a third ticks automatic sorting in the options window
// with the mouse and leaves the moving to the timer.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "DrivenProgram.h"
#include "TaggedMp3.h"
#include "TempDir.h"

namespace
{
const char* const kSettingsKey = "Software\\Kadrelle";

// A key's values as they were before the test (by default the settings key), put back afterwards:
// the test shares the current user's registry with everything else that runs in this Wine prefix.
class SettingsBackup
{
  public:
    explicit SettingsBackup(std::string keyName = kSettingsKey) : FKeyName(std::move(keyName))
    {
        HKEY key;
        FExisted = RegOpenKeyExA(HKEY_CURRENT_USER, FKeyName.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (!FExisted)
            return;
        for (DWORD index = 0;; ++index) {
            char name[16384];
            DWORD nameLength = sizeof name;
            DWORD type = 0;
            DWORD dataLength = 0;
            if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &dataLength) !=
                ERROR_SUCCESS)
                break;
            std::string data(dataLength, '\0');
            nameLength = sizeof name;
            if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type,
                              reinterpret_cast<BYTE*>(&data[0]), &dataLength) != ERROR_SUCCESS)
                break;
            data.resize(dataLength);
            FValues[name] = {type, data};
        }
        RegCloseKey(key);
    }

    ~SettingsBackup()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, FKeyName.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            std::vector<std::string> names;
            for (DWORD index = 0;; ++index) {
                char name[16384];
                DWORD nameLength = sizeof name;
                if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS)
                    break;
                names.push_back(name);
            }
            for (const auto& name : names)
                RegDeleteValueA(key, name.c_str());
            for (const auto& [name, value] : FValues)
                RegSetValueExA(key, name.c_str(), 0, value.first,
                               reinterpret_cast<const BYTE*>(value.second.data()),
                               static_cast<DWORD>(value.second.size()));
            RegCloseKey(key);
        }
        if (!FExisted)
            RegDeleteKeyA(HKEY_CURRENT_USER, FKeyName.c_str());
    }

    SettingsBackup(const SettingsBackup&) = delete;
    SettingsBackup& operator=(const SettingsBackup&) = delete;

  private:
    std::string FKeyName;
    bool FExisted = false;
    std::map<std::string, std::pair<DWORD, std::string>> FValues;
};

// Stores each value as text under the program's settings key.
void WriteSettings(const std::map<std::string, std::string>& values)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, text] : values)
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// A shown form of the program: a visible top-level window of the layer's class with that title.
HWND FindForm(DWORD processId, const char* title)
{
    return FindTopWindow(processId, "TWinControl", title);
}

// The program's main form, titled "Kadrelle".
HWND FindMainWindow(DWORD processId)
{
    return FindForm(processId, "Kadrelle");
}

HWND FindMemo(HWND main)
{
    for (HWND child : ChildWindows(main))
        if (lstrcmpiA(ClassOf(child).c_str(), "Edit") == 0 &&
            (GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE))
            return child;
    return nullptr;
}

// The list on view: only one of the window's list views is visible once a command has ended.
HWND VisibleList(HWND main)
{
    for (HWND child : ChildWindows(main))
        if (ClassOf(child) == WC_LISTVIEWA && IsWindowVisible(child))
            return child;
    return nullptr;
}

// A cell of a list view in the other process: the request and the answer travel through memory
// lent by that process.
std::string ListCell(HANDLE process, HWND list, int row, int column)
{
    const SIZE_T textSize = 1024;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + textSize, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return "<no memory>";
    LVITEMA item{};
    item.iSubItem = column;
    item.cchTextMax = static_cast<int>(textSize);
    item.pszText = static_cast<char*>(remote) + sizeof(LVITEMA);
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    DWORD_PTR length = 0;
    SendMessageTimeoutA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                        &length);
    std::string text(textSize, '\0');
    ReadProcessMemory(process, item.pszText, &text[0], textSize, nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    text.resize(text.find('\0'));
    return text;
}

int ListCount(HWND list)
{
    DWORD_PTR count = 0;
    SendMessageTimeoutA(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    return static_cast<int>(count);
}

struct ProcessWindowSearch {
    DWORD ProcessId;
    std::string ClassName;
    HWND Found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<ProcessWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.ProcessId && ClassOf(window) == search.ClassName) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

// A top-level window of the program by its class, shown or not.
HWND FindProgramWindow(DWORD processId, const std::string& className)
{
    ProcessWindowSearch search{processId, className, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The icons of Wine's notification area: under a display without a desktop tray it shows them
// as child windows of a window of its own.
const char* const kWineTray = "Wine System Tray";

std::vector<HWND> TrayIcons()
{
    std::vector<HWND> icons;
    if (const HWND tray = FindWindowA(nullptr, kWineTray))
        for (HWND child : ChildWindows(tray))
            if (IsWindowVisible(child))
                icons.push_back(child);
    return icons;
}

// Left clicks of the real mouse at a point of the screen (two make a double click).
void ClickMouseAt(POINT screen, int clicks)
{
    SetCursorPos(screen.x, screen.y);
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i)
        for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = flag;
            inputs.push_back(input);
        }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

POINT CentreOf(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The program's main window once its start-up refresh has ended, which enables "Start sort";
// null, with the reason in why, when that does not happen.
HWND WaitUntilStarted(RunningProgram& program, std::string& why)
{
    HWND main = nullptr;
    if (!WaitFor([&] { return (main = FindMainWindow(program.ProcessId())) != nullptr; },
                 std::chrono::seconds(30), program)) {
        why = "the main window did not appear";
        return nullptr;
    }
    program.SetMainWindow(main);
    const HWND startSort = FindButton(main, "Start sort");
    if (!startSort ||
        !WaitFor([&] { return IsWindowEnabled(startSort) != FALSE; }, std::chrono::seconds(30), program)) {
        why = "the start-up refresh did not end";
        return nullptr;
    }
    return main;
}

// The child of a form of that class whose top-left corner lies at a client point.
HWND ChildAt(HWND form, const char* className, POINT topLeft)
{
    for (HWND child : ChildWindows(form)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        if (lstrcmpiA(ClassOf(child).c_str(), className) == 0 && r.left == topLeft.x && r.top == topLeft.y)
            return child;
    }
    return nullptr;
}

// Sets a time picker of the other process to a time of day; the request travels through memory
// lent by that process.
bool SetPickerTime(HANDLE process, HWND picker, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time{};
    GetLocalTime(&time);
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = 0;
    void* remote = VirtualAllocEx(process, nullptr, sizeof time, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return false;
    WriteProcessMemory(process, remote, &time, sizeof time, nullptr);
    DWORD_PTR done = 0;
    const bool sent =
        SendMessageTimeoutA(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, 5000, &done) != 0;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return sent && done != 0;
}

std::string ReadSetting(const std::string& name)
{
    char data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "<missing>";
    return data;
}

std::string Content(const std::string& path)
{
    return TempDir::Exists(path) ? TempDir::ReadFile(path) : std::string("<missing>");
}

struct PlacedFile {
    std::string Source; // where it starts, below the source root
    std::string Artist; // its tag's artist; empty for a file without a tag
    std::size_t Size;
    std::string EndsIn; // where it must end, below the test folder; empty when it must be gone
};
} // namespace

TEST(Kadrelle, SortsAndMovesTheSourceTreeLikeAUserWould)
{
    TempDir temp;
    const std::string source = temp / "Incoming";
    const std::string destination = temp / "Music";
    const std::string doubles = temp / "Doubles";
    for (const char* folder : {"Incoming", "Incoming\\sub", "Incoming\\sub\\deep", "Music", "Music\\Amra",
                               "Music\\Harbor", "Music\\Mara", "Music\\Nightfall", "Doubles"})
        ASSERT_TRUE(CreateDirectoryA((temp / folder).c_str(), nullptr)) << folder;

    // A same-named file already in Harbor makes the second "dup.mp3" a double.
    const std::string keeper = TaggedMp3("Harbor", "Already here", 3000);
    TempDir::WriteFile(destination + "\\Harbor\\dup.mp3", keeper);

    const std::vector<PlacedFile> files = {
        {"harbour.mp3", "Harbour", 4096, "Music\\Harbor\\harbour.mp3"},
        {"sub\\nightfall_song.mp3", "Nightfall & Friends", 5000, "Music\\Nightfall\\nightfall_song.mp3"},
        // MARA reaches both Amra (61.25) and Mara (100): the first folder in the list takes it.
        {"mara_song.mp3", "Mara", 4500, "Music\\Amra\\mara_song.mp3"},
        {"sub\\deep\\dup.mp3", "Harbour", 4200, "Doubles\\dup.mp3"},
        // Below the small-file limit of 1 KB: deleted, not moved.
        {"tiny.mp3", "Harbour", 700, ""},
        // Matches no folder: stays, and its artist is offered as a new folder.
        {"unknown.mp3", "Qwxyz", 4096, "Incoming\\unknown.mp3"},
    };
    std::map<std::string, std::string> bytesOf;
    for (const auto& file : files) {
        bytesOf[file.Source] = TaggedMp3(file.Artist, "Song of " + file.Artist, file.Size);
        TempDir::WriteFile(source + "\\" + file.Source, bytesOf[file.Source]);
    }
    TempDir::WriteFile(source + "\\notes.txt", "not music");

    SettingsBackup backup;
    WriteSettings({{"Source", source},
                   {"Destination", destination},
                   {"DoubleDir", doubles},
                   {"Percentage", "37"},
                   {"MoveFile", "1"},
                   {"RemoveFile", "0"},
                   {"DoDelFile", "1"},
                   {"delFileSize", "1"},
                   {"autoStart", "0"},
                   {"chkAutoTime", "0"},
                   {"AutoTime", "00:10:00"}});

    RunningProgram program(BuiltProgram("Kadrelle.exe"));
    ASSERT_TRUE(program.Started()) << BuiltProgram("Kadrelle.exe");
    std::string why;
    const HWND main = WaitUntilStarted(program, why);
    ASSERT_TRUE(main) << why;
    const HWND startSort = FindButton(main, "Start sort");
    const HWND moveFiles = FindButton(main, "Move files");
    const HWND details = FindMemo(main);
    ASSERT_TRUE(moveFiles && details);

    PostMessageA(startSort, BM_CLICK, 0, 0);
    const std::string proposalsLine =
        "The list shown above are the artists found that do not yet have a folder...";
    ASSERT_TRUE(WaitFor(
        [&] {
            return IsWindowEnabled(moveFiles) && IsWindowEnabled(startSort) &&
                   TextOf(details) == proposalsLine;
        },
        std::chrono::seconds(60), program))
        << "the sort did not end as expected; details: " << TextOf(details);

    // The plan: one row per file and reached folder, in the source list's order.
    const HWND plan = VisibleList(main);
    ASSERT_TRUE(plan);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < ListCount(plan); ++row)
        rows.emplace_back(ListCell(program.Process(), plan, row, 0),
                          ListCell(program.Process(), plan, row, 2));
    const std::vector<std::pair<std::string, std::string>> expectedRows = {
        {source + "\\harbour.mp3", destination + "\\Harbor"},
        {source + "\\mara_song.mp3", destination + "\\Amra"},
        {source + "\\mara_song.mp3", destination + "\\Mara"},
        {source + "\\sub\\deep\\dup.mp3", destination + "\\Harbor"},
        {source + "\\sub\\nightfall_song.mp3", destination + "\\Nightfall"},
        {source + "\\tiny.mp3", destination + "\\Harbor"},
    };
    EXPECT_EQ(rows, expectedRows);

    PostMessageA(moveFiles, BM_CLICK, 0, 0);
    // The move ends with the sort of what is left, which matches no folder: the plan holds only
    // the no-match row, and the details box is empty.
    const auto finalPlan = [&] {
        const HWND list = VisibleList(main);
        return list && ListCount(list) == 1 &&
               ListCell(program.Process(), list, 0, 0) == "No corresponding artists found";
    };
    const bool ended =
        WaitFor([&] { return IsWindowEnabled(startSort) && TextOf(details).empty() && finalPlan(); },
                std::chrono::seconds(60), program, 3);
    EXPECT_TRUE(ended) << "the move did not end as expected; details: \"" << TextOf(details)
                       << "\", plan rows: " << (VisibleList(main) ? ListCount(VisibleList(main)) : -1)
                       << ", first row: \""
                       << (VisibleList(main) ? ListCell(program.Process(), VisibleList(main), 0, 0) : "")
                       << "\", Move files enabled: " << (IsWindowEnabled(moveFiles) != FALSE);
    EXPECT_FALSE(IsWindowEnabled(moveFiles));

    for (const auto& file : files) {
        const std::string started = source + "\\" + file.Source;
        if (file.EndsIn == "Incoming\\" + file.Source) {
            EXPECT_EQ(Content(started), bytesOf[file.Source]) << file.Source << " should have stayed";
            continue;
        }
        EXPECT_FALSE(TempDir::Exists(started)) << file.Source << " should have left the source tree";
        if (!file.EndsIn.empty()) {
            EXPECT_EQ(Content(temp / file.EndsIn), bytesOf[file.Source])
                << file.Source << " -> " << file.EndsIn;
        }
    }
    EXPECT_FALSE(TempDir::Exists(destination + "\\Harbor\\tiny.mp3"));
    EXPECT_FALSE(TempDir::Exists(destination + "\\Mara\\mara_song.mp3"));
    EXPECT_EQ(Content(destination + "\\Harbor\\dup.mp3"), keeper)
        << "the file already there must stay as it was";
    EXPECT_EQ(Content(source + "\\notes.txt"), "not music");
}

// A click on the minimise picture puts Kadrelle into the notification area; a double click on its
// icon there brings it back.
TEST(Kadrelle, MinimisesIntoTheNotificationAreaAndComesBackOnADoubleClick)
{
    TempDir temp;
    SettingsBackup backup;
    WriteSettings(
        {{"Source", temp.Path()}, {"Destination", temp.Path()}, {"autoStart", "0"}, {"chkAutoTime", "0"}});
    const std::vector<HWND> iconsBefore = TrayIcons();

    RunningProgram program(BuiltProgram("Kadrelle.exe"));
    ASSERT_TRUE(program.Started()) << BuiltProgram("Kadrelle.exe");
    std::string why;
    const HWND main = WaitUntilStarted(program, why);
    ASSERT_TRUE(main) << why;
    // The window that carries the task-bar button.
    const HWND taskBarWindow = FindProgramWindow(program.ProcessId(), "TApplication");
    ASSERT_TRUE(taskBarWindow);
    EXPECT_TRUE(IsWindowVisible(taskBarWindow));

    // The minimise picture sits over the program's icon at the right end of the title strip.
    POINT minimise{684, 14};
    ClientToScreen(main, &minimise);
    ASSERT_EQ(GetAncestor(WindowFromPoint(minimise), GA_ROOT), main) << "the minimise picture is covered";
    ClickMouseAt(minimise, 1);

    HWND icon = nullptr;
    const bool inTray = WaitFor(
        [&] {
            for (HWND candidate : TrayIcons())
                if (std::find(iconsBefore.begin(), iconsBefore.end(), candidate) == iconsBefore.end())
                    icon = candidate;
            return !IsWindowVisible(main) && !IsWindowVisible(taskBarWindow) &&
                   (icon || !FindWindowA(nullptr, kWineTray));
        },
        std::chrono::seconds(10), program);
    ASSERT_TRUE(inTray) << "main window shown: " << (IsWindowVisible(main) != FALSE)
                        << ", task-bar window shown: " << (IsWindowVisible(taskBarWindow) != FALSE)
                        << ", new icon: " << (icon != nullptr);

    if (icon) {
        ClickMouseAt(CentreOf(icon), 2);
    } else {
        // No tray of Wine's own to click: the message its shell would send for a double click.
        const HWND callback = FindProgramWindow(program.ProcessId(), "TMessageWindow");
        ASSERT_TRUE(callback) << "neither a tray icon nor the program's tray window";
        std::cout << "[ INFO     ] no \"" << kWineTray << "\" window: restored by the shell's message\n";
        PostMessageA(callback, 0x0800, 1, WM_LBUTTONDBLCLK);
    }
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<HWND> icons = TrayIcons();
            return IsWindowVisible(main) && IsWindowVisible(taskBarWindow) &&
                   std::find(icons.begin(), icons.end(), icon) == icons.end();
        },
        std::chrono::seconds(10), program))
        << "main window shown: " << (IsWindowVisible(main) != FALSE)
        << ", task-bar window shown: " << (IsWindowVisible(taskBarWindow) != FALSE);
}

TEST(Kadrelle, TheTimerSortsAndMovesOnceAutomaticSortingIsTicked)
{
    TempDir temp;
    const std::string source = temp / "Incoming";
    const std::string destination = temp / "Music";
    for (const char* folder : {"Incoming", "Incoming\\sub", "Music", "Music\\Harbor", "Music\\Nightfall"})
        ASSERT_TRUE(CreateDirectoryA((temp / folder).c_str(), nullptr)) << folder;
    const std::map<std::string, std::string> moves = {{"harbour.mp3", "Music\\Harbor\\harbour.mp3"},
                                                      {"sub\\night.mp3", "Music\\Nightfall\\night.mp3"}};
    std::map<std::string, std::string> bytesOf;
    bytesOf["harbour.mp3"] = TaggedMp3("Harbour", "Lights", 4096);
    bytesOf["sub\\night.mp3"] = TaggedMp3("Nightfall", "Late", 5000);
    for (const auto& [file, bytes] : bytesOf)
        TempDir::WriteFile(source + "\\" + file, bytes);

    SettingsBackup backup;
    SettingsBackup runBackup("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    WriteSettings({{"Source", source},
                   {"Destination", destination},
                   {"DoubleDir", temp.Path()},
                   {"Percentage", "37"},
                   {"MoveFile", "1"},
                   {"RemoveFile", "0"},
                   {"DoDelFile", "0"},
                   {"autoStart", "0"},
                   {"chkAutoTime", "0"},
                   {"AutoTime", "00:10:00"}});

    RunningProgram program(BuiltProgram("Kadrelle.exe"));
    ASSERT_TRUE(program.Started()) << BuiltProgram("Kadrelle.exe");
    std::string why;
    const HWND main = WaitUntilStarted(program, why);
    ASSERT_TRUE(main) << why;

    // The Settings picture, clicked; then, in the options window, automatic sorting ticked with an
    // interval of two seconds, and the window closed by its close glyph.
    const POINT settingsPicture{682, 52};
    const POINT closeGlyph{405, 10};
    const auto clickAt = [](HWND window, POINT client) {
        ClientToScreen(window, &client);
        ClickMouseAt(client, 1);
    };
    HWND options = nullptr;
    clickAt(main, settingsPicture);
    ASSERT_TRUE(WaitFor([&] { return (options = FindForm(program.ProcessId(), "Settings")) != nullptr; },
                        std::chrono::seconds(10), program))
        << "the options window did not open";
    const HWND autoSorting = ChildAt(options, "Button", POINT{8, 168});
    const HWND interval = ChildAt(options, DATETIMEPICK_CLASSA, POINT{32, 186});
    ASSERT_TRUE(autoSorting && interval);
    EXPECT_FALSE(IsWindowEnabled(interval));
    ClickMouseAt(CentreOf(autoSorting), 1);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(interval) != FALSE; }, std::chrono::seconds(5), program))
        << "ticking automatic sorting did not enable the interval";
    ASSERT_TRUE(SetPickerTime(program.Process(), interval, 0, 0, 2));
    clickAt(options, closeGlyph);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(options); }, std::chrono::seconds(5), program))
        << "the options window did not close";
    EXPECT_EQ(ReadSetting("chkAutoTime"), "1");
    EXPECT_NE(ReadSetting("AutoTime"), "00:10:00");
    for (const auto& [file, bytes] : bytesOf)
        EXPECT_EQ(Content(source + "\\" + file), bytes) << "the timer is armed only at the next showing";

    // Opened again, the window arms the timer; closed, it leaves the program to itself.
    clickAt(main, settingsPicture);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(options) != FALSE; }, std::chrono::seconds(10), program))
        << "the options window did not open again";
    clickAt(options, closeGlyph);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(options); }, std::chrono::seconds(5), program));

    const bool moved = WaitFor(
        [&] {
            for (const auto& [file, target] : moves)
                if (Content(temp / target) != bytesOf[file] || TempDir::Exists(source + "\\" + file))
                    return false;
            return true;
        },
        std::chrono::seconds(60), program);
    EXPECT_TRUE(moved) << "the timer did not move the files";
    for (const auto& [file, target] : moves) {
        EXPECT_EQ(Content(temp / target), bytesOf[file]) << file;
        EXPECT_FALSE(TempDir::Exists(source + "\\" + file)) << file;
    }
}
