#include "main_filerules.h"

#include <windows.h>

#include <utility>

#include "Convert.h"
#include "FileUtils.h"
#include "main_files.h"
#include "main_plan.h"

namespace
{
// Deletes a moved source as the system does, or as a test makes it. True when it reports success.
bool DeleteSource(const std::string& source)
{
    if (MoveTestHooks.DeleteSource)
        return MoveTestHooks.DeleteSource(source);
    return DeleteFileA(source.c_str()) != FALSE;
}

// Deletes the source of a complete copy. A read-only source goes too, as it would in any move;
// a source that cannot be deleted keeps its place and the copy is removed again, so the file is
// never in two places (where the next move would take it for its own double). Only a source that
// is gone counts as deleted: some file systems report success and keep the file (Wine on a
// read-only mount, some network redirectors). True when the file is now only at its copy, or will
// be once the program that holds it lets go.
bool DeleteMovedSource(const std::string& source, const std::string& copy)
{
    bool reportedDeleted = DeleteSource(source);
    if (!FileExists(source))
        return true;
    const DWORD attributes = GetFileAttributesA(source.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(source.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        reportedDeleted = DeleteSource(source) || reportedDeleted;
        if (!FileExists(source))
            return true;
        SetFileAttributesA(source.c_str(), attributes);
    }
    // A file that another program holds open (sharing its deletion) is deleted when the last
    // handle closes, and stays in its folder until then: its copy must stay, or the file would be
    // lost when that program lets go.
    if (reportedDeleted && IsFileInUse(AnsiToWide(source)))
        return true;
    DeleteFileA(copy.c_str());
    return false;
}

// Copies a file to target and deletes it where it was.
TMoveOutcome CopyAndDelete(const std::string& file, const std::string& target, TMoveOutcome done)
{
    if (!CopyFileStream(AnsiToWide(file), AnsiToWide(target)))
        return TMoveOutcome::NotCopied;
    return DeleteMovedSource(file, target) ? done : TMoveOutcome::SourceKept;
}

std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder + "\\" + ExtractFileName(file);
}
} // namespace

TMoveTestHooks MoveTestHooks;

TMoveOutcome MoveToDoublesFolder(const std::string& file, const std::string& doublesFolder)
{
    // No doubles folder named: "\" + name would put the file into the root of the current drive.
    if (doublesFolder.empty())
        return TMoveOutcome::DoubleStays;
    const std::string target = PathIn(doublesFolder, file);
    if (FileExists(target)) {
        if (SameFile(file, target) || !SameContent(file, target))
            return TMoveOutcome::DoubleStays;
        return DeleteFileA(file.c_str()) ? TMoveOutcome::DoubleDeleted : TMoveOutcome::DoubleStays;
    }
    const TMoveOutcome outcome = CopyAndDelete(file, target, TMoveOutcome::ToDoublesFolder);
    return outcome == TMoveOutcome::NotCopied ? TMoveOutcome::DoubleStays : outcome;
}

TPlanMove::TPlanMove(std::vector<TPlanRow> rows) : FRows(std::move(rows))
{
    for (const TPlanRow& row : FRows)
        if (!row.Folder.empty())
            FFoldersOf[row.File].push_back(row.Folder);
}

bool TPlanMove::LiesInAPlannedFolder(const std::string& file)
{
    const auto known = FInItsFolder.find(file);
    if (known != FInItsFolder.end())
        return known->second;
    bool inside = false;
    for (const std::string& folder : FFoldersOf[file])
        if (SameFile(file, PathIn(folder, file))) {
            inside = true;
            break;
        }
    FInItsFolder[file] = inside;
    return inside;
}

TMoveOutcome TPlanMove::MoveRow(std::size_t row, const TMoveRules& rules)
{
    const TPlanRow& plan = FRows.at(row);
    const std::string& file = plan.File;
    // The no-match row names neither a file nor a folder.
    if (plan.Folder.empty())
        return TMoveOutcome::NoFolder;
    if (file.empty() || !FileExists(file))
        return TMoveOutcome::NoFile;
    const auto settled = FSettled.find(file);
    if (settled != FSettled.end())
        return settled->second;

    if (rules.DeleteSmallFiles) {
        // A size that cannot be taken (in use, unreadable) is no reason to delete: the file stays.
        const auto size = ReadFileSize(AnsiToWide(file));
        if (!size)
            return rules.SmallFileLimit > 0 ? TMoveOutcome::SmallKept : TMoveOutcome::InUse;
        if (*size < rules.SmallFileLimit)
            return DeleteFileA(file.c_str()) ? TMoveOutcome::SmallDeleted : TMoveOutcome::SmallKept;
    }
    if (IsFileInUse(AnsiToWide(file)))
        return TMoveOutcome::InUse;
    // A source tree inside the destination tree: a file already in one of its folders is sorted.
    if (LiesInAPlannedFolder(file))
        return FSettled[file] = TMoveOutcome::InItsFolder;
    if (!DirectoryExists(plan.Folder))
        return TMoveOutcome::NoFolder;

    const std::string target = PathIn(plan.Folder, file);
    TMoveOutcome outcome;
    if (!FileExists(target)) {
        outcome = CopyAndDelete(file, target, TMoveOutcome::Moved);
    } else if (rules.MoveDoubles) {
        outcome = MoveToDoublesFolder(file, rules.DoublesFolder);
    } else if (rules.RemoveDoubles) {
        // Only a true double goes: a same-named file with other bytes is another song.
        outcome = SameContent(file, target) && DeleteFileA(file.c_str()) ? TMoveOutcome::DoubleDeleted
                                                                         : TMoveOutcome::DoubleStays;
    } else {
        outcome = TMoveOutcome::DoubleStays;
    }
    if (outcome == TMoveOutcome::SourceKept)
        FSettled[file] = outcome;
    return outcome;
}

int CreateArtistFolders(const std::string& root, const std::vector<std::string>& names)
{
    if (root.empty() || !DirectoryExists(root))
        throw EInOutError(SysErrorMessage(ERROR_PATH_NOT_FOUND), ERROR_PATH_NOT_FOUND);
    int made = 0;
    for (const std::string& name : names) {
        // The names come from tags: only a plain folder name may become a path.
        if (!IsValidFolderName(AnsiToWide(name)))
            throw EInOutError("Invalid folder name: " + name, ERROR_INVALID_NAME);
        const std::string path = IncludeTrailingPathDelimiter(root) + name;
        if (DirectoryExists(path))
            continue;
        if (!CreateDirectoryA(path.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            throw EInOutError(SysErrorMessage(error), static_cast<int>(error));
        }
        ++made;
    }
    return made;
}
