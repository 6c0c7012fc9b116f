// What "Move files" does with the files of a sort plan, and what "Move file to double folder" does
// with one file. No window here: the handlers turn list rows and settings into these calls, and
// the rules are tested on real files without a window.
//
// No rule loses a file's bytes: a copy is complete before its source goes (the copy routine never
// leaves a partial target nor replaces an existing file), a double is deleted only when its bytes
// equal those of the file it doubles, and a file is never left in two places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main_files.h"

// The settings the move follows.
struct TMoveRules {
    // Files below SmallFileLimit bytes are deleted instead of moved (doDelFile, delFileSize × 1024).
    bool DeleteSmallFiles = false;
    std::int64_t SmallFileLimit = 0;
    // A double goes to DoublesFolder (MoveFile), or else is deleted (RemoveFile), or else stays.
    bool MoveDoubles = false;
    bool RemoveDoubles = false;
    std::string DoublesFolder;
};

// What became of a file at one plan row. After NoFolder, NotCopied and DoubleStays the file is
// where it was and its next row has its turn; after InItsFolder, SourceKept and SourceAndCopyKept
// it stays for all its rows. A file counts as deleted once its name no longer leads to it, or its
// deletion waits only for another program to let go of it: a deletion that the system accepts and
// does not carry out (Wine on a read-only mount) leaves the file where it was, and the row says so.
enum class TMoveOutcome {
    NoFile,            // no file under the row's path as the row spells it: moved or deleted at an earlier
                       // row, or gone meanwhile (a file whose name differs in case alone is another file)
    SmallDeleted,      // below the small-file limit, deleted
    SmallKept,         // below the limit (or of a size that cannot be taken) but not deleted: stays
    InUse,             // held open by another program: stays
    InItsFolder,       // the file lies in one of its planned folders already: stays there
    NoFolder,          // the row's folder does not exist (or the row names none)
    Moved,             // copied into the row's folder, source deleted
    NotCopied,         // the copy was refused (a path too long, a target made meanwhile)
    SourceKept,        // copied, but the source could not be deleted or was written to meanwhile: it
                       // stays with its bytes, and the copy was removed again
    ToDoublesFolder,   // a double, moved to the doubles folder
    DoubleDeleted,     // a double with the same bytes as the file it doubles, deleted
    DoubleStays,       // a double that the settings leave in place, whose bytes differ, or not deleted
    SourceAndCopyKept, // copied, and the source stays as for SourceKept, but so does the copy (it could
                       // not be removed again, or not be known for certain): the file is in both
                       // places, and the next move finds its copy a double of it
};

// One row of the plan: the source file's full path and the planned folder's full path.
struct TPlanRow {
    std::string File;
    std::string Folder;
};

// The move of one plan, row by row in the plan's order; a file's first row that takes it decides.
class TPlanMove
{
  public:
    explicit TPlanMove(std::vector<TPlanRow> rows);

    std::size_t RowCount() const { return FRows.size(); }

    // Carries out one row with the rules as they are now. Copy failures raise as the copy routine
    // does (a doubles folder that does not exist, a write that fails part way); the file then is
    // where it was and no partial copy is left.
    TMoveOutcome MoveRow(std::size_t row, const TMoveRules& rules);

  private:
    bool LiesInAPlannedFolder(const std::string& file);
    // The row's file is known by its identity from the start of its row on; without one (it cannot
    // be opened to tell) by its name alone.
    TMoveOutcome MoveFileOfRow(const TPlanRow& plan, const std::optional<TFileIdentity>& identity,
                               const TMoveRules& rules);

    // Paths as the plan spells them: two files whose names differ in case alone are two files
    // where the folder tells them apart.
    std::vector<TPlanRow> FRows;
    // Every folder planned for a file, in plan order.
    std::map<std::string, std::vector<std::string>> FFoldersOf;
    // Files that stay for all their rows, with the reason.
    std::map<std::string, TMoveOutcome> FSettled;
    std::map<std::string, bool> FInItsFolder;
    // Files moved or deleted at an earlier row, by what they were.
    std::map<std::string, TFileIdentity> FRemoved;
};

// Ways for tests to make a deletion behave as some file systems do.
struct TMoveTestHooks {
    // When set, deletes a moved source in place of the system's deletion; true for a deletion
    // reported done (a test puts in one that reports success and leaves the file).
    std::function<bool(const std::string& path)> DeleteSource;
};
extern TMoveTestHooks MoveTestHooks;

// Sends a file to the doubles folder: copied there and deleted where it was. A file of that name
// in the doubles folder is never replaced: when it holds the same bytes the file is deleted
// (DoubleDeleted), otherwise the file stays (DoubleStays); it also stays without a doubles folder
// named. A doubles folder that does not exist raises as the copy routine does. Nothing is done when
// no file is there as the path spells it (NoFile).
TMoveOutcome MoveToDoublesFolder(const std::string& file, const std::string& doublesFolder);

// "Delete" of the source list: deletes the file that is there as the path spells it, and no other
// one. True when it is gone (a read-only file is not deleted).
bool DeleteListedFile(const std::string& file);

// "Create": makes the folder root\name for each name, in order, and skips a name whose folder
// exists. An empty root, like a root that names no folder, makes nothing and raises EInOutError
// (an empty one would put the folders into the root of the current drive). A name that is no
// plain folder name (it comes from a tag) and a folder the system refuses raise EInOutError; the
// folders made before stay. Returns how many folders it made.
int CreateArtistFolders(const std::string& root, const std::vector<std::string>& names);
