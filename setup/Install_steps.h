// What Setup does to the user's files and registry, without a window: finding an earlier
// installation, proposing a folder, writing the payloads, shortcuts and recorded paths, and
// removing them again. The setup window (Install.h) only turns its controls into these calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Streams.h"

// Where Setup reads and records in the current user's registry. Tests point it elsewhere, so they
// never touch the user's own keys.
struct TSetupKeys {
    // The key opened as a registry object, and the product's section (subkey) below it, which holds
    // ProgramsFile, DesktopFile and StartMenuFile beside the sorter's own settings.
    std::string Software = "Software";
    std::string Product = "Kadrelle";
    // The key of the programs started at logon, and the sorter's value in it.
    std::string Run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::string RunValue = "Kadrelle";
    // The key whose values "Desktop" and "Start Menu" name the user's folders.
    std::string ShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
};
extern TSetupKeys SetupKeys;

// The names the installation gives what it places.
extern const char* const InstalledExeName;     // "Kadrelle.exe"
extern const char* const InstalledLibraryName; // "QTIntf.dll"
extern const char* const ShortcutName;         // "Kadrelle.lnk"

struct TUserFolders {
    std::string Desktop;   // empty when the value is missing
    std::string StartMenu; // likewise
};
TUserFolders ReadUserFolders(const TSetupKeys& keys);

// True as soon as one of StartMenuFile, DesktopFile and ProgramsFile (read in this order) names an
// existing file, whatever its name. A recorded value stored as anything but text raises
// ERegistryException.
bool InstallationFound(const TSetupKeys& keys);

// The drives as FindInstallRoot sees them.
struct TDrives {
    // Bytes available to the user on the drive of that letter; -1 when it cannot be queried.
    std::function<std::int64_t(char letter)> FreeBytes;
    std::function<bool(const std::string& path)> FolderExists;
};
TDrives SystemDrives();

// The proposed parent folder of the installation, without a trailing backslash: the last drive
// with at least 10 MB free that has a "program files" folder (letter + ":\program files"), else
// the last drive root with that much room (letter + ":"), else setupFolder. The system's "no disk
// in the drive" boxes stay away while the drives are asked.
std::string FindInstallRoot(const TDrives& drives, const std::string& setupFolder);
// On the system's drives, falling back on the folder of the running program.
std::string FindInstallRoot();

// Replaces the stream's contents with the bytes of the running program's RCDATA resource of that
// name (case-blind); the position is 0 afterwards. Raises Exception when there is no such resource.
void ResourceToStream(const std::string& name, TMemoryStream& stream);

// Saves the shell link folder + "\" + linkName pointing to target, with the target's folder (its
// trailing backslash kept) as working folder. Raises Exception when the shell's link object cannot
// be made; whether the link could be saved is not told.
void CreateShortcut(const std::string& target, const std::string& folder, const std::string& linkName);

// What the user chose on the setup window.
struct TInstallChoice {
    // The installation folder as typed, not normalised: a trailing backslash stays and doubles
    // before the file names.
    std::string Folder;
    bool DesktopShortcut = false;
    bool StartMenuShortcut = false;
    std::string DesktopDir;
    std::string StartMenuDir;
};

// Writes Kadrelle.exe and QTIntf.dll from the program's resources into the folder (which must
// exist), records ProgramsFile, and makes and records each shortcut chosen. A folder that would
// give a relative path (typed as "Apps", or a user folder that is not known) is taken from the
// current folder and drive, and recorded with its full path. Existing files and
// values are overwritten; a value not written keeps what an earlier installation left. The first
// failure (a file that cannot be written, a value that cannot be stored) raises, and what was
// written before it stays. betweenPayloads runs after the first payload is written.
void InstallSteps(const TInstallChoice& choice, const TSetupKeys& keys,
                  const std::function<void()>& betweenPayloads);

// True for a path that names one place whatever the current folder and drive: a drive letter, a
// colon and a backslash, or \\server\share.
bool IsAbsolutePath(const std::string& path);

// True when a recorded path names the file that the installation placed under installedName: the
// uninstall deletes nothing else, so a damaged value or one another program wrote cannot make it
// delete some other file of the user's. The installation records absolute paths; a relative one
// would name a file in whatever folder Setup happens to start in, and its folder part might be
// empty (the library's path then "\QTIntf.dll", at the root of the drive), so it names nothing.
bool IsInstalledFile(const std::string& path, const std::string& installedName);

// Deletes the recorded shortcuts, Kadrelle.exe and the QTIntf.dll beside it (each only when it
// exists and carries the installation's name; the library only when the executable was there),
// erases the product's key with everything in it
// and deletes the sorter's Run value. Files that cannot be deleted stay, silently; the folder
// itself always stays. A recorded value stored as anything but text raises ERegistryException.
void UninstallSteps(const TSetupKeys& keys);
