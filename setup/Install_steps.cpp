/*
 * Installs and removes the program through files, shell links and registry values. InstallSteps
 * records a path only after the step that writes its file, and a later InstallationFound or
 * UninstallSteps knows the installation by those records alone. AnchoredFolder when writing and
 * IsInstalledFile when deleting keep one rule between them: a recorded path is absolute and ends
 * in a fixed name. Making shortcuts needs COM to be initialised on the calling thread.
 */
#include "Install_steps.h"

#include <shlobj.h>

#include "ComObj.h"
#include "Convert.h"
#include "FileUtils.h"
#include "Registry.h"
#include "StringList.h"

// The functions here take their keys as a parameter and do not read this object themselves.
TSetupKeys SetupKeys;

// The uninstall compares recorded paths with these names. After a rename, files recorded under the
// old name would stay on disk while their records are erased.
const char* const InstalledExeName = "Kadrelle.exe";
const char* const InstalledLibraryName = "QTIntf.dll";
const char* const ShortcutName = "Kadrelle.lnk";

namespace
{
constexpr std::int64_t MinimumFreeMegabytes = 10;
constexpr std::int64_t Megabyte = 1024 * 1024;

// Joins without looking at either part: an empty folder gives "\Kadrelle.exe", which
// IsAbsolutePath refuses and AnchoredFolder therefore expands.
std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder + "\\" + name;
}

// The folder in which a file named name is placed and recorded: the folder as given, or its full
// path where the file's path would be relative (a folder typed as "Apps", an empty user folder),
// so that the recorded path names the very file written, whatever folder a later Setup starts in.
std::string AnchoredFolder(const std::string& folder, const std::string& name)
{
    const std::string path = InFolder(folder, name);
    if (IsAbsolutePath(path))
        return folder;
    const std::string full = ExpandFileName(path);
    // Cuts the name and the backslash before it. With C:\Temp as current folder, "Apps" expands to
    // "C:\Temp\Apps\Kadrelle.exe", 25 characters; 25 - 12 - 1 leaves the 12 of "C:\Temp\Apps".
    return full.substr(0, full.size() - name.size() - 1);
}
} // namespace

TUserFolders ReadUserFolders(const TSetupKeys& keys)
{
    TRegIniFile shellFolders(keys.ShellFolders);
    TUserFolders folders;
    // An empty section name reads from the opened key itself.
    folders.Desktop = shellFolders.ReadString("", "Desktop", "");
    folders.StartMenu = shellFolders.ReadString("", "Start Menu", "");
    return folders;
}

// Unlike the uninstall, this does not check the file's name, so it can report a file that
// UninstallSteps will leave alone.
bool InstallationFound(const TSetupKeys& keys)
{
    TRegIniFile ini(keys.Software);
    for (const char* value : {"StartMenuFile", "DesktopFile", "ProgramsFile"})
        if (FileExists(ini.ReadString(keys.Product, value, "")))
            return true;
    return false;
}

TDrives SystemDrives()
{
    return TDrives{[](char letter) { return DiskFree(std::string(1, letter) + ":\\"); }, DirectoryExists};
}

std::string FindInstallRoot(const TDrives& drives, const std::string& setupFolder)
{
    // Must exist before the first drive is asked, and lasts until the function returns.
    TQuietDriveErrors quiet;
    const auto roomy = [&](char letter) {
        // Division drops the remainder: 10485759 bytes count as 9 MB and fail, 10485760 as 10 and
        // pass. An unreadable drive's -1 becomes 0 and fails too.
        return drives.FreeBytes(letter) / Megabyte >= MinimumFreeMegabytes;
    };
    std::string root;
    // There is no early exit, so a later letter replaces an earlier one: with C and D both
    // suitable, D wins.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string programFiles = std::string(1, letter) + ":\\program files";
        if (roomy(letter) && drives.FolderExists(programFiles))
            root = programFiles;
    }
    if (root.empty()) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string drive = std::string(1, letter) + ":";
            // The backslash is added for the test only, since "D:" alone means the current folder
            // on that drive.
            if (roomy(letter) && drives.FolderExists(drive + "\\"))
                root = drive;
        }
    }
    return root.empty() ? setupFolder : root;
}

std::string FindInstallRoot()
{
    return FindInstallRoot(SystemDrives(),
                           ExcludeTrailingPathDelimiter(ExtractFilePath(ApplicationExeName())));
}

void ResourceToStream(const std::string& name, TMemoryStream& stream)
{
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC resource = FindResourceA(module, name.c_str(), reinterpret_cast<LPCSTR>(RT_RCDATA));
    const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // A failure at any step above leaves a null pointer and ends here. The bytes belong to the
    // loaded module and are not freed.
    if (!bytes)
        throw Exception(Format("Resource %s not found", name.c_str()));
    // InstallSteps uses one stream for both payloads, so the first must be gone before the second
    // is written.
    stream.Clear();
    stream.WriteBuffer(bytes, static_cast<std::int32_t>(SizeofResource(module, resource)));
    stream.SetPosition(0);
}

void CreateShortcut(const std::string& target, const std::string& folder, const std::string& linkName)
{
    TComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        throw Exception("The shell's link object cannot be created");
    TComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        throw Exception("The shell's link object cannot be saved");
    link->SetPath(target.c_str());
    link->SetWorkingDirectory(ExtractFilePath(target).c_str());
    file->Save(AnsiToWide(InFolder(folder, linkName)).c_str(), FALSE);
}

void InstallSteps(const TInstallChoice& choice, const TSetupKeys& keys,
                  const std::function<void()>& betweenPayloads)
{
    TRegIniFile ini(keys.Software);
    TMemoryStream payload;
    const std::string folder = AnchoredFolder(choice.Folder, InstalledExeName);
    const std::string exe = InFolder(folder, InstalledExeName);

    ResourceToStream("Kadrelle", payload);
    payload.SaveToFile(exe);
    if (betweenPayloads)
        betweenPayloads();
    ResourceToStream("QTintf", payload);
    payload.SaveToFile(InFolder(folder, InstalledLibraryName));

    // Recorded once both payloads are on disk; a failure before this leaves any earlier record
    // unchanged.
    ini.WriteString(keys.Product, "ProgramsFile", exe);
    const auto placeShortcut = [&](const std::string& userFolder, const char* value) {
        const std::string linkFolder = AnchoredFolder(userFolder, ShortcutName);
        CreateShortcut(exe, linkFolder, ShortcutName);
        // Recorded even if the link could not be saved, as CreateShortcut does not report that.
        ini.WriteString(keys.Product, value, InFolder(linkFolder, ShortcutName));
    };
    if (choice.DesktopShortcut)
        placeShortcut(choice.DesktopDir, "DesktopFile");
    if (choice.StartMenuShortcut)
        placeShortcut(choice.StartMenuDir, "StartMenuFile");
}

bool IsAbsolutePath(const std::string& path)
{
    // Setting bit 0x20 turns 'C' (0x43) into 'c' (0x63), so one range test covers both cases.
    const char drive = static_cast<char>(path.empty() ? 0 : path[0] | 0x20);
    const bool driveRoot =
        path.size() >= 3 && drive >= 'a' && drive <= 'z' && path[1] == ':' && path[2] == '\\';
    // A share: two backslashes, then a server name, a backslash and a share name.
    bool share = false;
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        // In "\\srv\data" the search finds index 5 and a share name follows. "\\srv\" fails
        // because nothing follows, "\\\data" because the server name is empty.
        const std::size_t shareStart = path.find('\\', 2);
        share = shareStart != std::string::npos && shareStart > 2 && shareStart + 1 < path.size() &&
                path[shareStart + 1] != '\\';
    }
    return driveRoot || share;
}

bool IsInstalledFile(const std::string& path, const std::string& installedName)
{
    return IsAbsolutePath(path) && AnsiCompareText(ExtractFileName(path), installedName) == 0;
}

void UninstallSteps(const TSetupKeys& keys)
{
    {
        TRegIniFile ini(keys.Software);
        // Each value is read right before its file is tested. The path is returned when the
        // file was there.
        const auto deleteRecorded = [&](const char* value, const char* installedName) {
            const std::string path = ini.ReadString(keys.Product, value, "");
            // A refused or missing file yields an empty path, which for the executable also spares
            // the library.
            if (!IsInstalledFile(path, installedName) || !FileExists(path))
                return std::string();
            DeleteFileA(path.c_str());
            return path;
        };
        deleteRecorded("StartMenuFile", ShortcutName);
        deleteRecorded("DesktopFile", ShortcutName);
        // The library goes only from a folder that held the installed executable: in any other
        // folder a QTIntf.dll belongs to another program. A running sorter keeps its executable,
        // and the library beside it goes all the same.
        const std::string exe = deleteRecorded("ProgramsFile", InstalledExeName);
        if (!exe.empty()) {
            const std::string library = InFolder(ExtractFileDir(exe), InstalledLibraryName);
            if (FileExists(library))
                DeleteFileA(library.c_str());
        }
        // Comes after the deletions, which read their paths from this section.
        ini.EraseSection(keys.Product);
    }
    TRegIniFile run(keys.Run);
    // Despite its name, DeleteKey removes a single value; the empty section again means the opened
    // key.
    run.DeleteKey("", keys.RunValue);
}
