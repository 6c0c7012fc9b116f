// Setup's rules without a window, on the real registry, file system and shell link object: the
// detection of an earlier installation, the proposed folder, the payloads, the shortcuts, and what
// the uninstall removes.
#include "Install_steps.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "FileUtils.h"
#include "HeldFile.h"
#include "Registry.h"
#include "DrivenProgram.h"
#include "SetupTestSupport.h"
#include "TempDir.h"

namespace
{
// COM for the shell link object, as the setup program has it.
class InstallSteps : public ::testing::Test
{
  protected:
    // SUCCEEDED also accepts S_FALSE, which OleInitialize returns when COM is already set up on
    // this thread. That result needs its OleUninitialize as well, so TearDown balances both.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }

    // The tests write through Keys and then call the setup code with SetupKeys, so the two have to
    // lead to the same registry keys while Keys exists.
    PrivateSetupKeys Keys;
    TempDir Temp;
};

// Makes one level, so the parent must exist already. A failed ASSERT returns from this function
// alone: the test is marked as failed, but its caller carries on.
void MakeFolder(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
}
} // namespace

TEST_F(InstallSteps, DetectionNeedsOneRecordedValueNamingAnExistingFile)
{
    const std::string existing = Temp / "Kadrelle.exe";
    const std::string foreign = Temp / "notes.txt";
    const std::string gone = Temp / "gone.lnk";
    TempDir::WriteFile(existing, "MZ");
    TempDir::WriteFile(foreign, "mine");
    struct Case {
        const char* name;
        bool keyExists;
        std::map<std::string, std::string> values;
        bool found;
    };
    const Case cases[] = {
        {"no key", false, {}, false},
        {"only the sorter's settings", true, {{"Percentage", "37"}}, false},
        {"values naming deleted files",
         true,
         {{"StartMenuFile", gone}, {"DesktopFile", gone}, {"ProgramsFile", gone}},
         false},
        {"empty values", true, {{"StartMenuFile", ""}, {"DesktopFile", ""}, {"ProgramsFile", ""}}, false},
        {"a value naming a folder", true, {{"ProgramsFile", Temp.Path()}}, false},
        {"StartMenuFile alone", true, {{"StartMenuFile", existing}, {"ProgramsFile", gone}}, true},
        {"DesktopFile alone", true, {{"DesktopFile", existing}}, true},
        {"ProgramsFile alone", true, {{"StartMenuFile", gone}, {"ProgramsFile", existing}}, true},
        {"any existing file counts", true, {{"ProgramsFile", foreign}}, true},
    };
    // Each case starts without the product's key, so that no value left by the case before it can
    // decide the result. The return codes are ignored, as the key may not exist yet.
    for (const Case& c : cases) {
        RegDeleteTreeA(HKEY_CURRENT_USER, Keys.ProductKey().c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, Keys.ProductKey().c_str());
        // MoveFile is a value that detection does not look at. Writing it makes the key exist even
        // for a case that lists no values.
        if (c.keyExists)
            WriteText(Keys.ProductKey(), "MoveFile", "1");
        for (const auto& [name, text] : c.values)
            WriteText(Keys.ProductKey(), name, text);
        EXPECT_EQ(InstallationFound(SetupKeys), c.found) << c.name;
    }
}

TEST_F(InstallSteps, DetectionStopsAtARecordedValueThatIsNotText)
{
    WriteNumber(Keys.ProductKey(), "StartMenuFile", 1);
    EXPECT_THROW(InstallationFound(SetupKeys), ERegistryException);
}

TEST_F(InstallSteps, UserFoldersComeFromTheShellFoldersValues)
{
    WriteText(Keys.ShellFoldersKey(), "Desktop", "C:\\Users\\me\\Desktop");
    TUserFolders folders = ReadUserFolders(SetupKeys);
    EXPECT_EQ(folders.Desktop, "C:\\Users\\me\\Desktop");
    EXPECT_EQ(folders.StartMenu, "") << "a missing value reads as empty";
    WriteText(Keys.ShellFoldersKey(), "Start Menu", "C:\\Users\\me\\Start Menu");
    EXPECT_EQ(ReadUserFolders(SetupKeys).StartMenu, "C:\\Users\\me\\Start Menu");
}

namespace
{
struct FakeDrive {
    char Letter;
    std::int64_t FreeBytes; // -1: cannot be queried
    bool ProgramFiles;
};

constexpr std::int64_t MB = 1024 * 1024;

// The lambdas keep their own copies of the drives, so a temporary list may be passed, but queried
// is kept as a pointer and must outlive the result. A letter that is not listed answers -1, like a
// drive that cannot be queried.
TDrives FakeDrives(const std::vector<FakeDrive>& drives, std::vector<char>* queried = nullptr)
{
    TDrives result;
    result.FreeBytes = [drives, queried](char letter) -> std::int64_t {
        if (queried)
            queried->push_back(letter);
        for (const FakeDrive& d : drives)
            if (d.Letter == letter)
                return d.FreeBytes;
        return -1;
    };
    // Knows just the root, as "C:\", and "C:\program files" in exactly this spelling and case.
    // Another spelling counts as a missing folder.
    result.FolderExists = [drives](const std::string& path) {
        for (const FakeDrive& d : drives) {
            const std::string root = std::string(1, d.Letter) + ":\\";
            if (path == root || (d.ProgramFiles && path == root + "program files"))
                return true;
        }
        return false;
    };
    return result;
}
} // namespace

TEST(FindInstallRoot, ProposesTheLastRoomyDriveWithProgramFilesThenTheLastRoomyRootThenTheSetupFolder)
{
    struct Case {
        const char* name;
        std::vector<FakeDrive> drives;
        const char* expected;
    };
    // The limit is inclusive: 10 MB is enough and one byte less is not. A roomy drive with program
    // files beats a later one without, so C wins over E there. A root is proposed as "E:", without
    // a backslash. The 5 << 40 bytes on Q have 32 zero low bits, so a count cut to 32 bits would
    // read as 0 and Q would be passed over.
    const Case cases[] = {
        {"one drive with program files", {{'C', 10 * MB, true}}, "C:\\program files"},
        {"the last such drive wins", {{'C', 10 * MB, true}, {'D', 500 * MB, true}}, "D:\\program files"},
        {"program files beats a later root",
         {{'C', 50 * MB, true}, {'E', 50 * MB, false}},
         "C:\\program files"},
        {"no program files: the last roomy root", {{'C', 50 * MB, false}, {'E', 50 * MB, false}}, "E:"},
        {"a full drive with program files is passed over",
         {{'C', 9 * MB, true}, {'E', 50 * MB, false}},
         "E:"},
        {"just under 10 MB is too little", {{'C', 10 * MB - 1, true}}, "Z:\\Setup"},
        {"a drive that cannot be queried", {{'C', -1, true}}, "Z:\\Setup"},
        {"no drive at all", {}, "Z:\\Setup"},
        {"the first and last letters", {{'A', 20 * MB, true}, {'Z', 20 * MB, true}}, "Z:\\program files"},
        {"room beyond 32 bits", {{'Q', std::int64_t(5) << 40, true}}, "Q:\\program files"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInstallRoot(FakeDrives(c.drives), "Z:\\Setup"), c.expected) << c.name;
}

TEST(FindInstallRoot, AsksEveryDriveWithTheSystemsErrorBoxesOff)
{
    // Starts from a known mode of 0, so that the quiet flag seen during the queries can come from
    // FindInstallRoot alone. The last line puts the test program's own mode back.
    const UINT before = SetErrorMode(0);
    std::vector<char> queried;
    TDrives drives = FakeDrives({}, &queried);
    bool alwaysQuiet = true;
    // Copied before the member is replaced; the new lambda would otherwise end up calling itself.
    const auto freeBytes = drives.FreeBytes;
    drives.FreeBytes = [&](char letter) {
        alwaysQuiet = alwaysQuiet && (GetErrorMode() & SEM_FAILCRITICALERRORS) != 0;
        return freeBytes(letter);
    };
    FindInstallRoot(drives, "C:\\Setup");
    EXPECT_TRUE(alwaysQuiet);
    EXPECT_EQ(GetErrorMode(), 0u) << "the error mode is restored afterwards";
    // Both passes ask every letter from A to Z.
    std::vector<char> expected;
    // With no drives given, neither pass finds anything and both run to the end: 2 x 26 = 52
    // queries. Comparing the vectors also fixes the order, on which "the last drive wins" depends.
    for (int pass = 0; pass < 2; ++pass)
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            expected.push_back(letter);
    EXPECT_EQ(queried, expected);
    SetErrorMode(before);
}

TEST(FindInstallRoot, OnThisSystemProposesAnExistingFolderWithoutATrailingBackslash)
{
    const std::string root = FindInstallRoot();
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.back(), '\\');
    // The backslash is added because a proposal may be a bare "E:", which Windows takes as the
    // current folder of that drive and not as its root.
    EXPECT_TRUE(DirectoryExists(root + "\\")) << root;
}

TEST_F(InstallSteps, PayloadsComeFromTheResourcesByteForByte)
{
    // The stream starts with 3 MB of other data, and in the second round it holds the first
    // payload. Size and bytes must still match the built file, so old content may neither stay in
    // front nor trail behind.
    TMemoryStream stream;
    const std::string junk(3 * 1024 * 1024, 'x');
    stream.WriteBuffer(junk.data(), static_cast<std::int32_t>(junk.size()));
    for (const auto& [resource, file] :
         std::map<std::string, std::string>{{"Kadrelle", "Kadrelle.exe"}, {"qtintf", "QTIntf.dll"}}) {
        ResourceToStream(resource, stream);
        const std::string built = Content(BuiltProgram(file));
        ASSERT_NE(built, "<missing>") << BuiltProgram(file);
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.GetSize())),
                  built)
            << resource;
    }
}

TEST_F(InstallSteps, AMissingPayloadRaisesAClearErrorAndLeavesTheStream)
{
    // These four bytes must survive: a failed lookup may not empty the stream first.
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    try {
        ResourceToStream("NOSUCHPAYLOAD", stream);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find("NOSUCHPAYLOAD"), std::string::npos) << e.Message;
    }
    EXPECT_EQ(stream.GetSize(), 4);
}

TEST_F(InstallSteps, AShortcutPointsAtItsTargetAndWorksInTheTargetsFolder)
{
    const std::string app = Temp / "App";
    MakeFolder(app);
    TempDir::WriteFile(app + "\\Kadrelle.exe", "MZ");
    CreateShortcut(app + "\\Kadrelle.exe", Temp.Path(), "Kadrelle.lnk");
    const ShortcutLink link = ReadShortcut(Temp / "Kadrelle.lnk");
    // Paths are compared without regard to case, since Windows treats them so. The working folder
    // is expected with its trailing backslash.
    EXPECT_EQ(lstrcmpiA(link.Target.c_str(), (app + "\\Kadrelle.exe").c_str()), 0) << link.Target;
    EXPECT_EQ(lstrcmpiA(link.WorkingFolder.c_str(), (app + "\\").c_str()), 0) << link.WorkingFolder;
}

// Folders typed relative to the current folder (or an unknown user folder, which gives a path from
// the root of the current drive) are recorded with their full paths, so a later Setup started
// elsewhere removes exactly what was placed.
TEST_F(InstallSteps, AFolderTypedRelativeIsRecordedWithItsFullPathAndRemovedFromAnywhere)
{
    for (const char* folder : {"App", "Desktop", "Menu", "Elsewhere"})
        MakeFolder(Temp / folder);
    char startFolder[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, startFolder), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(Temp.Path().c_str()));
    // The fixture class has the same name as the function under test, which is why the call below
    // is written with a leading "::".
    TInstallChoice choice;
    choice.Folder = "App";
    choice.DesktopShortcut = true;
    choice.DesktopDir = "Desktop";
    choice.StartMenuShortcut = true;
    choice.StartMenuDir = ".\\Menu";
    ::InstallSteps(choice, SetupKeys, nullptr);
    // Uninstalling from another folder is the point of the test: a recorded "App\Kadrelle.exe"
    // would now mean a file below Elsewhere, and the real one would stay behind.
    ASSERT_TRUE(SetCurrentDirectoryA((Temp / "Elsewhere").c_str()));

    EXPECT_EQ(ReadText(Keys.ProductKey(), "ProgramsFile"), Temp / "App\\Kadrelle.exe");
    EXPECT_EQ(ReadText(Keys.ProductKey(), "DesktopFile"), Temp / "Desktop\\Kadrelle.lnk");
    EXPECT_EQ(ReadText(Keys.ProductKey(), "StartMenuFile"), Temp / "Menu\\Kadrelle.lnk");
    EXPECT_EQ(lstrcmpiA(ReadShortcut(Temp / "Desktop\\Kadrelle.lnk").Target.c_str(),
                        (Temp / "App\\Kadrelle.exe").c_str()),
              0);
    UninstallSteps(SetupKeys);
    // Goes back before Temp is destroyed, because Windows does not remove a folder that is some
    // process's current one.
    SetCurrentDirectoryA(startFolder);
    for (const char* file :
         {"App\\Kadrelle.exe", "App\\QTIntf.dll", "Desktop\\Kadrelle.lnk", "Menu\\Kadrelle.lnk"})
        EXPECT_FALSE(TempDir::Exists(Temp / file)) << file;
}

TEST(InstalledFileNames, OnlyTheNameTheInstallationGivesMayBeDeleted)
{
    struct Case {
        const char* path;
        const char* installedName;
        bool installed;
    };
    // A path counts when it is complete, with drive and backslash or a network share, and its last
    // part equals the installed name without regard to case. So "MyKadrelle.exe" fails although it
    // ends in the right name, a trailing backslash fails because the last part is then empty, and
    // "C:Kadrelle.exe" fails because it depends on the current folder of drive C.
    const Case cases[] = {
        {"C:\\Apps\\Kadrelle\\Kadrelle.exe", "Kadrelle.exe", true},
        {"C:\\APPS\\KADRELLE.EXE", "Kadrelle.exe", true},
        {"C:\\Apps\\Kadrelle\\\\Kadrelle.exe", "Kadrelle.exe", true},
        {"\\\\server\\apps\\Kadrelle.exe", "Kadrelle.exe", true},
        // Relative paths name a file in whatever folder or drive is current.
        {"\\Kadrelle.lnk", "Kadrelle.lnk", false},
        {"Kadrelle.exe", "Kadrelle.exe", false},
        {"Apps\\Kadrelle.exe", "Kadrelle.exe", false},
        {"C:Kadrelle.exe", "Kadrelle.exe", false},
        {"\\\\server\\Kadrelle.exe\\", "Kadrelle.exe", false},
        {"C:\\Users\\me\\Documents\\thesis.doc", "Kadrelle.exe", false},
        {"C:\\Windows\\notepad.exe", "Kadrelle.exe", false},
        {"C:\\Apps\\Kadrelle.exe.bak", "Kadrelle.exe", false},
        {"C:\\Apps\\MyKadrelle.exe", "Kadrelle.exe", false},
        {"C:\\Apps\\Kadrelle.exe\\", "Kadrelle.exe", false},
        {"C:\\Apps\\Kadrelle.exe", "Kadrelle.lnk", false},
        {"", "Kadrelle.lnk", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInstalledFile(c.path, c.installedName), c.installed) << c.path;
}

namespace
{
// An installation as Setup leaves it, with files of the user's around it, and keys of its own.
class PlacedInstallation
{
  public:
    // Each file holds its own relative name as content. StartMenuFile, DesktopFile and
    // ProgramsFile are not written here, so a test has to record the ones it needs before it
    // uninstalls.
    PlacedInstallation()
    {
        for (const char* folder : Folders)
            MakeFolder(Temp / folder);
        for (const char* file :
             {"App\\Kadrelle.exe", "App\\QTIntf.dll", "App\\readme.txt", "Desktop\\Kadrelle.lnk",
              "Menu\\Kadrelle.lnk", "Docs\\notes.txt", "Other\\other.exe", "Other\\QTIntf.dll"})
            TempDir::WriteFile(Temp / file, file);
        // The sorter's settings and a subkey go with the key.
        WriteText(Keys.ProductKey(), "Percentage", "37");
        // RegDeleteKey refuses a key that has subkeys, so with this one present the uninstall must
        // erase the tree below the product's key as well.
        WriteText(Keys.ProductKey() + "\\Extra", "Value", "x");
        WriteText(Keys.RunKey(), "Other program", "C:\\other.exe");
    }

    // Files below the test folder, as "Folder\name".
    std::set<std::string> Files() const
    {
        std::set<std::string> files;
        for (const char* folder : Folders) {
            WIN32_FIND_DATAA entry;
            // The "/" binds before the "+", which gives the folder's path followed by "\*". A
            // folder that cannot be listed adds no names. The search goes one level deep, and the
            // attribute test drops subfolders along with "." and "..".
            HANDLE find = FindFirstFileA((Temp / folder + "\\*").c_str(), &entry);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    files.insert(std::string(folder) + "\\" + entry.cFileName);
            } while (FindNextFileA(find, &entry));
            FindClose(find);
        }
        return files;
    }

    static constexpr const char* Folders[] = {"App", "Desktop", "Menu", "Docs", "Other"};
    TempDir Temp;
    PrivateSetupKeys Keys;
};
} // namespace

TEST_F(InstallSteps, UninstallDeletesOnlyWhatTheInstallationPlacedAndErasesTheProductsKey)
{
    struct Case {
        const char* name;
        // Recorded values, below the test folder; not written when null.
        const char* startMenuFile;
        const char* desktopFile;
        const char* programsFile;
        // Whether the sorter's own Run value is written before the uninstall. Afterwards it must
        // be missing either way, while the other program's value stays.
        bool runValue;
        bool exeHeldOpen;
        std::set<std::string> gone;
        // Values recorded as they stand rather than below the test folder, and the folder below
        // it (or the test folder itself, "") that is current while Setup runs.
        bool recordedAsTheyStand = false;
        const char* currentFolder = nullptr;
    };
    const std::set<std::string> installed = {"App\\Kadrelle.exe", "App\\QTIntf.dll", "Desktop\\Kadrelle.lnk",
                                             "Menu\\Kadrelle.lnk"};
    // The library is deleted on the evidence of the executable beside it. "Other\Kadrelle.exe"
    // does not exist, so Other\QTIntf.dll stays. A held App\Kadrelle.exe does exist, so its
    // library goes even though the executable itself cannot be deleted. An empty or relative
    // ProgramsFile names no folder, so no library is touched.
    const Case cases[] = {
        {"a complete installation", "Menu\\Kadrelle.lnk", "Desktop\\Kadrelle.lnk", "App\\Kadrelle.exe", true,
         false, installed},
        {"no ProgramsFile: no library is deleted anywhere",
         "Menu\\Kadrelle.lnk",
         "Desktop\\Kadrelle.lnk",
         nullptr,
         true,
         false,
         {"Desktop\\Kadrelle.lnk", "Menu\\Kadrelle.lnk"}},
        {"an empty ProgramsFile", "Menu\\Kadrelle.lnk", nullptr, "", true, false, {"Menu\\Kadrelle.lnk"}},
        {"values naming the user's own files: they stay",
         "Menu\\Kadrelle.lnk",
         "Docs\\notes.txt",
         "Other\\other.exe",
         true,
         false,
         {"Menu\\Kadrelle.lnk"}},
        {"ProgramsFile naming a folder without Kadrelle.exe: its QTIntf.dll is another program's",
         "Menu\\Kadrelle.lnk",
         "Desktop\\Kadrelle.lnk",
         "Other\\Kadrelle.exe",
         true,
         false,
         {"Desktop\\Kadrelle.lnk", "Menu\\Kadrelle.lnk"}},
        {"values naming deleted files",
         "Menu\\gone\\Kadrelle.lnk",
         "Desktop\\old.lnk",
         "Old\\Kadrelle.exe",
         true,
         false,
         {}},
        {"no Run value", "Menu\\Kadrelle.lnk", "Desktop\\Kadrelle.lnk", "App\\Kadrelle.exe", false, false,
         installed},
        {"a running sorter keeps its executable",
         "Menu\\Kadrelle.lnk",
         "Desktop\\Kadrelle.lnk",
         "App\\Kadrelle.exe",
         true,
         true,
         {"App\\QTIntf.dll", "Desktop\\Kadrelle.lnk", "Menu\\Kadrelle.lnk"}},
        // A relative path names a file in whatever folder Setup starts in, and "Kadrelle.exe" has no
        // folder part, which put the library at the root of the drive: none names anything.
        {"a relative ProgramsFile, Setup started where such a file is",
         nullptr,
         nullptr,
         "Kadrelle.exe",
         true,
         false,
         {},
         true,
         "App"},
        {"relative paths of all three",
         "Menu\\Kadrelle.lnk",
         "Desktop\\Kadrelle.lnk",
         "App\\Kadrelle.exe",
         true,
         false,
         {},
         true,
         ""},
    };
    // Another program's library at the root of the drive that the test folders are on (current
    // while Setup runs), made for the test where none is.
    const std::string rootLibrary = Temp.Path().substr(0, 2) + "\\QTIntf.dll";
    // The root path above takes the first two characters as a drive, such as "C:", so the test
    // folder must be on a drive letter and not on a network share.
    ASSERT_EQ(Temp.Path()[1], ':');
    const bool madeRootLibrary = !TempDir::Exists(rootLibrary);
    if (madeRootLibrary)
        TempDir::WriteFile(rootLibrary, "another program's library");
    char startFolder[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, startFolder), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedInstallation placed;
        // A null pointer leaves the value out, while "" is recorded as an empty value. It is not
        // joined to the test folder, since that would record the folder's own path.
        for (const auto& [name, value] :
             std::map<std::string, const char*>{{"StartMenuFile", c.startMenuFile},
                                                {"DesktopFile", c.desktopFile},
                                                {"ProgramsFile", c.programsFile}})
            if (value)
                WriteText(placed.Keys.ProductKey(), name,
                          !*value || c.recordedAsTheyStand ? std::string(value) : placed.Temp / value);
        if (c.runValue)
            WriteText(placed.Keys.RunKey(), "Kadrelle", placed.Temp / "App\\Kadrelle.exe");
        // Taken before the uninstall, so a file missing from c.gone must still be there
        // afterwards, whoever it belongs to.
        std::set<std::string> expected = placed.Files();
        for (const std::string& file : c.gone)
            expected.erase(file);
        {
            // Keeps the executable open during the uninstall, as a running sorter would. The block
            // ends the hold before the files are compared and before the installation's folder is
            // cleared away.
            std::unique_ptr<HeldFile> sorter(c.exeHeldOpen ? new HeldFile(placed.Temp / "App\\Kadrelle.exe")
                                                           : nullptr);
            if (c.currentFolder) {
                const std::string current =
                    *c.currentFolder ? placed.Temp / c.currentFolder : placed.Temp.Path();
                ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
            }
            UninstallSteps(SetupKeys);
            // Has to come before placed is destroyed, as its folder may be the current one.
            SetCurrentDirectoryA(startFolder);
        }
        EXPECT_TRUE(TempDir::Exists(rootLibrary)) << "nothing at the root of the drive is deleted";
        EXPECT_EQ(placed.Files(), expected);
        EXPECT_FALSE(KeyExists(placed.Keys.ProductKey()))
            << "the product's key, the sorter's settings with it";
        EXPECT_EQ(ReadText(placed.Keys.RunKey(), "Kadrelle"), "<missing>");
        EXPECT_EQ(ReadText(placed.Keys.RunKey(), "Other program"), "C:\\other.exe");
        EXPECT_TRUE(DirectoryExists(placed.Temp / "App")) << "the installation folder stays";
    }
    // A library that was at the root before the test is neither overwritten nor deleted.
    if (madeRootLibrary)
        DeleteFileA(rootLibrary.c_str());
}

// The values are handled in the order StartMenuFile, DesktopFile, ProgramsFile. The number in the
// second one raises the error after the first shortcut is gone and before the executable is
// reached. The product's key is erased after the files, so it is still there when the error comes.
TEST_F(InstallSteps, UninstallStopsAtARecordedValueThatIsNotTextAfterTheFilesBeforeIt)
{
    PlacedInstallation placed;
    WriteText(placed.Keys.ProductKey(), "StartMenuFile", placed.Temp / "Menu\\Kadrelle.lnk");
    WriteNumber(placed.Keys.ProductKey(), "DesktopFile", 7);
    WriteText(placed.Keys.ProductKey(), "ProgramsFile", placed.Temp / "App\\Kadrelle.exe");
    EXPECT_THROW(UninstallSteps(SetupKeys), ERegistryException);
    EXPECT_FALSE(TempDir::Exists(placed.Temp / "Menu\\Kadrelle.lnk"));
    EXPECT_TRUE(TempDir::Exists(placed.Temp / "App\\Kadrelle.exe"));
    EXPECT_TRUE(KeyExists(placed.Keys.ProductKey()));
}
