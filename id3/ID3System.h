// The few operating-system services the tag engine needs, behind one portable face: the
// temporary folder, file existence and deletion, and text conversion to the system code page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Streams.h"

namespace id3sys
{

// The user's temporary folder with its trailing separator. Raises EOSError when the system
// cannot name one.
std::string TempFolder();
// The path's separator between folder and name ("\" on Windows, "/" elsewhere).
char PathSeparator();
// An entry (file or folder) exists under the path.
bool PathExists(const std::string& path);
// Deletes a file; a failure leaves it behind without a report.
void DeleteFileQuietly(const std::string& path);
// Opens an existing file for reading and writing, other programs sharing reading only. A file
// marked read-only is refused with the open error even where the system would let its owner
// write it (Wine run by the administrator does).
std::unique_ptr<TFileStream> OpenForWriting(const std::string& path);
// Puts the replacement file in the original's place in one step, so that the original's name holds
// either the old or the new contents at every moment; the original's attributes and creation time
// carry over. Raises EFCreateError "Cannot replace file "%s". %s" (the original's full path and the
// system's message) when the system refuses, both files then being as they were.
// Windows' replace call can also fail after it has taken the original away from its name; the
// replacement then goes there by a plain move, and when even that fails it stays where it is, the
// only complete copy: EReplacementKept, whose message names it too.
void ReplaceFileWith(const std::string& original, const std::string& replacement);
class EReplacementKept : public EFCreateError
{
  public:
    using EFCreateError::EFCreateError;
};
// Test hook: when set, stands in for Windows' replace call (full paths in, the system's error code
// out, 0 for success), so that its rarer outcomes can be shown.
extern std::function<unsigned long(const std::string& original, const std::string& replacement)>
    ReplaceCallForTests;

// Appends one Unicode code point to 8-bit text in the system code page; a character the code
// page lacks becomes "?". Windows uses the active code page (no best-fit substitutes), other
// systems Latin-1.
class CodePageWriter
{
  public:
    void Append(char32_t codePoint);
    // The finished text; the writer is empty afterwards.
    std::string Take();

  private:
#ifdef _WIN32
    std::wstring FWide;
#else
    std::string FText;
#endif
};

} // namespace id3sys
