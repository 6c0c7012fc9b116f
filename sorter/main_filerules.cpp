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

// Whether a file whose deletion was asked is gone: its name leads to it no longer, or it goes once
// the program that holds it open (sharing its deletion) lets go; it stays there until then, and
// Windows may not even open it. Some file systems report a deletion done and keep the file (Wine on
// a read-only mount, some network redirectors): only what the name leads to afterwards tells.
bool IsGoneAfterDeletion(TNameLeadsTo now, bool reportedDeleted)
{
    switch (now) {
    case TNameLeadsTo::Nothing:
    case TNameLeadsTo::AnotherFile:
        return true;
    case TNameLeadsTo::TheFileChanged:
        // Once the file is deleted, a file made at its name may get its index. Where the deletion was
        // refused, it is the file itself, written to since.
    case TNameLeadsTo::TheFileInUse:
    case TNameLeadsTo::Unknown:
        return reportedDeleted;
    case TNameLeadsTo::TheFile:
        break;
    }
    return false;
}

// Deletes a file known by its identity and tells whether it is gone.
bool DeleteAndConfirm(const std::string& path, const TFileIdentity& file)
{
    const bool reportedDeleted = DeleteIdentifiedFile(path, file);
    return IsGoneAfterDeletion(WhereNameLeads(path, file), reportedDeleted);
}

enum class TSourceDeletion { Deleted, KeptCopyRemoved, KeptWithCopy };

// Deletes the source of a complete copy. A read-only source goes too, as it would in any move;
// a source that cannot be deleted, or that was written to since it was copied, keeps its place
// and the copy is removed again, so the file is never in two places (where the next move would
// take it for its own double) unless the copy cannot go either. The source is known by what it
// is, never by its name alone: once it is gone a case-blind lookup may find another file of a
// like name there, which is neither taken for it nor touched.
TSourceDeletion DeleteMovedSource(const std::string& source, const TFileIdentity& file,
                                  const std::string& copy, const TFileIdentity& copyIdentity)
{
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
    // A source held open by a program that shares its deletion goes when that program lets go: its
    // copy must stay, or the file would be lost then.
    if (IsGoneAfterDeletion(now, reportedDeleted))
        return TSourceDeletion::Deleted;
    return DeleteAndConfirm(copy, copyIdentity) ? TSourceDeletion::KeptCopyRemoved
                                                : TSourceDeletion::KeptWithCopy;
}

// Copies a file to target and deletes it where it was.
TMoveOutcome CopyAndDelete(const std::string& file, const std::optional<TFileIdentity>& identity,
                           const std::string& target, TMoveOutcome done)
{
    TCopiedFiles copied;
    if (!CopyFileStream(AnsiToWide(file), AnsiToWide(target), &copied, identity ? &*identity : nullptr))
        return TMoveOutcome::NotCopied;
    // A copy that cannot tell what it is could not be removed again for certain: the source stays.
    // Where it is gone at once (taken by another program), the file is only where it was.
    if (!copied.Copy)
        return FileExists(target) ? TMoveOutcome::SourceAndCopyKept : TMoveOutcome::NotCopied;
    switch (DeleteMovedSource(file, copied.Source, target, *copied.Copy)) {
    case TSourceDeletion::Deleted:
        return done;
    case TSourceDeletion::KeptCopyRemoved:
        return TMoveOutcome::SourceKept;
    case TSourceDeletion::KeptWithCopy:
        break;
    }
    return TMoveOutcome::SourceAndCopyKept;
}

// Deletes a double of the same bytes as other; DoubleStays when it is not deleted.
TMoveOutcome DeleteDouble(const std::string& file, const std::optional<TFileIdentity>& identity,
                          const std::string& other)
{
    const auto deleted = DeleteIfSameContent(file, other, identity ? &*identity : nullptr);
    return deleted && IsGoneAfterDeletion(WhereNameLeads(file, *deleted), true) ? TMoveOutcome::DoubleDeleted
                                                                                : TMoveOutcome::DoubleStays;
}

std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder + "\\" + ExtractFileName(file);
}

// A file that is there as its path spells it, and what it is (nothing when it cannot be opened to
// tell). The identity is taken first: a file spelled otherwise that the name led to meanwhile does
// not pass the spelling that follows.
struct TSpelledFile {
    bool Exists = false;
    std::optional<TFileIdentity> Identity;
};
TSpelledFile FindAsSpelled(const std::string& path)
{
    if (path.empty())
        return {};
    TSpelledFile found{false, IdentityOf(path)};
    found.Exists = FileExistsAsSpelled(path);
    if (!found.Exists)
        found.Identity.reset();
    return found;
}

TMoveOutcome SendToDoublesFolder(const std::string& file, const std::optional<TFileIdentity>& identity,
                                 const std::string& doublesFolder)
{
    // No doubles folder named: "\" + name would put the file into the root of the current drive.
    if (doublesFolder.empty())
        return TMoveOutcome::DoubleStays;
    const std::string target = PathIn(doublesFolder, file);
    if (FileExists(target)) {
        if (SameFile(file, target))
            return TMoveOutcome::DoubleStays;
        return DeleteDouble(file, identity, target);
    }
    const TMoveOutcome outcome = CopyAndDelete(file, identity, target, TMoveOutcome::ToDoublesFolder);
    return outcome == TMoveOutcome::NotCopied ? TMoveOutcome::DoubleStays : outcome;
}
} // namespace

TMoveTestHooks MoveTestHooks;

TMoveOutcome MoveToDoublesFolder(const std::string& file, const std::string& doublesFolder)
{
    const TSpelledFile found = FindAsSpelled(file);
    return found.Exists ? SendToDoublesFolder(file, found.Identity, doublesFolder) : TMoveOutcome::NoFile;
}

bool DeleteListedFile(const std::string& file)
{
    const TSpelledFile found = FindAsSpelled(file);
    return found.Identity && DeleteAndConfirm(file, *found.Identity);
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
    const TSpelledFile found = FindAsSpelled(file);
    if (!found.Exists)
        return TMoveOutcome::NoFile;
    // Every action below goes to this file, whatever its name leads to by then.
    const std::optional<TFileIdentity>& identity = found.Identity;
    const auto settled = FSettled.find(file);
    if (settled != FSettled.end())
        return settled->second;
    const auto removed = FRemoved.find(file);
    if (removed != FRemoved.end() && identity && *identity != removed->second)
        return TMoveOutcome::NoFile; // gone at an earlier row; its name now leads to another file
    const TMoveOutcome outcome = MoveFileOfRow(plan, identity, rules);
    if (outcome == TMoveOutcome::SourceKept || outcome == TMoveOutcome::SourceAndCopyKept)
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
        const auto size = identity ? ReadIdentifiedFileSize(file, *identity) : ReadFileSize(AnsiToWide(file));
        if (!size)
            return rules.SmallFileLimit > 0 ? TMoveOutcome::SmallKept : TMoveOutcome::InUse;
        if (*size < rules.SmallFileLimit)
            return identity && DeleteAndConfirm(file, *identity) ? TMoveOutcome::SmallDeleted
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
        return CopyAndDelete(file, identity, target, TMoveOutcome::Moved);
    if (rules.MoveDoubles)
        return SendToDoublesFolder(file, identity, rules.DoublesFolder);
    // Only a true double goes: a same-named file with other bytes is another song.
    if (rules.RemoveDoubles)
        return DeleteDouble(file, identity, target);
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
