// The few operating-system services the tag engine needs, behind one portable face: the
// temporary folder, file existence and deletion, and text conversion to the system code page.
#pragma once

#include <string>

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
