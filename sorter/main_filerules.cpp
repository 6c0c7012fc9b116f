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
bool DeleteSource(const std::string& source, const TFileIdentity& file)
{
    if (MoveTestHooks.DeleteSource)
        return MoveTestHooks.DeleteSource(source);
    return DeleteIdentifiedFile(source, file);
}

bool IsTheFile(TNameLeadsTo leadsTo)
{
    return leadsTo == TNameLeadsTo::TheFile || leadsTo == TNameLeadsTo::TheFileInUse;
}

// Deletes the source of a complete copy. A read-only source goes too, as it would in any move;
// a source that cannot be deleted keeps its place and the copy is removed again, so the file is
// never in two places (where the next move would take it for its own double). Only a source that
// is gone counts as deleted: some file systems report success and keep the file (Wine on a
// read-only mount, some network redirectors). The source is known by what it is, never by its
// name alone: once it is gone a case-blind lookup may find another file of a like name there,
// which is neither taken for it nor touched. True when the file is now only at its copy, or will
// be once the program that holds it lets go.
bool DeleteMovedSource(const std::string& source, const TCopiedFiles& copied, const std::string& copy)
{
    const TFileIdentity& file = copied.Source;
    bool reportedDeleted = DeleteSource(source, file);
    TNameLeadsTo now = WhereNameLeads(source, file);
    if (IsTheFile(now)) {
        const auto attributes = IdentifiedFileAttributes(source, file);
        if (attributes && (*attributes & FILE_ATTRIBUTE_READONLY) &&
            SetIdentifiedFileAttributes(source, file, *attributes & ~FILE_ATTRIBUTE_READONLY)) {
            reportedDeleted = DeleteSource(source, file) || reportedDeleted;
            now = WhereNameLeads(source, file);
            if (IsTheFile(now))
                SetIdentifiedFileAttributes(source, file, *attributes);
        }
    }
    switch (now) {
    case TNameLeadsTo::Nothing:
    case TNameLeadsTo::AnotherFile:
        return true;
    case TNameLeadsTo::TheFileInUse:
    case TNameLeadsTo::Unknown:
        // A file that another program holds open (sharing its deletion) is deleted when the last
        // handle closes, and stays in its folder until then (Windows may not even open it): its
        // copy must stay, or the file would be lost when that program lets go.
        if (reportedDeleted)
            return true;
        break;
    case TNameLeadsTo::TheFile:
        break;
    }
    DeleteIdentifiedFile(copy, copied.Copy);
    return false;
}

// Copies a file to target and deletes it where it was.
TMoveOutcome CopyAndDelete(const std::string& file, const std::string& target, TMoveOutcome done)
{
    TCopiedFiles copied;
    if (!CopyFileStream(AnsiToWide(file), AnsiToWide(target), &copied))
        return TMoveOutcome::NotCopied;
    return DeleteMovedSource(file, copied, target) ? done : TMoveOutcome::SourceKept;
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
        if (SameFile(file, target))
            return TMoveOutcome::DoubleStays;
        return DeleteIfSameContent(file, target) ? TMoveOutcome::DoubleDeleted : TMoveOutcome::DoubleStays;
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
    // Every action below goes to this file, whatever its name leads to by then.
    const std::optional<TFileIdentity> identity = IdentityOf(file);
    const auto removed = FRemoved.find(file);
    if (removed != FRemoved.end() && identity && *identity != removed->second)
        return TMoveOutcome::NoFile; // gone at an earlier row; its name now leads to another file
    const TMoveOutcome outcome = MoveFileOfRow(plan, identity, rules);
    if (outcome == TMoveOutcome::SourceKept)
        FSettled[file] = outcome;
    const bool gone = outcome == TMoveOutcome::SmallDeleted || outcome == TMoveOutcome::Moved ||
                      outcome == TMoveOutcome::ToDoublesFolder || outcome == TMoveOutcome::DoubleDeleted;
    if (gone && identity)
        FRemoved.emplace(file, *identity);
    return outcome;
}

TMoveOutcome TPlanMove::MoveFileOfRow(const TPlanRow& plan, const std::optional<TFileIdentity>& identity,
                                      const TMoveRules& rules)
{
    const std::string& file = plan.File;
    if (rules.DeleteSmallFiles) {
        // A size that cannot be taken (in use, unreadable) is no reason to delete: the file stays.
        const auto size = ReadFileSize(AnsiToWide(file));
        if (!size)
            return rules.SmallFileLimit > 0 ? TMoveOutcome::SmallKept : TMoveOutcome::InUse;
        if (*size < rules.SmallFileLimit)
            return identity && DeleteIdentifiedFile(file, *identity) ? TMoveOutcome::SmallDeleted
                                                                     : TMoveOutcome::SmallKept;
    }
    if (IsFileInUse(AnsiToWide(file)))
        return TMoveOutcome::InUse;
    // A source tree inside the destination tree: a file already in one of its folders is sorted.
    if (LiesInAPlannedFolder(file))
        return FSettled[file] = TMoveOutcome::InItsFolder;
    if (!DirectoryExists(plan.Folder))
        return TMoveOutcome::NoFolder;

    const std::string target = PathIn(plan.Folder, file);
    if (!FileExists(target))
        return CopyAndDelete(file, target, TMoveOutcome::Moved);
    if (rules.MoveDoubles)
        return MoveToDoublesFolder(file, rules.DoublesFolder);
    // Only a true double goes: a same-named file with other bytes is another song.
    if (rules.RemoveDoubles)
        return DeleteIfSameContent(file, target) ? TMoveOutcome::DoubleDeleted : TMoveOutcome::DoubleStays;
    return TMoveOutcome::DoubleStays;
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
