// Path and file helpers. Paths are 8-bit strings in the system code page with "\" separators.
// Where that code page has two-byte characters (932, 936, 949, 950), the second byte of one may be
// 0x5C, the code of "\": the helpers read a path character by character, so such a byte never
// counts as a separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the byte at index is in the system code page: a character of its own, or the first or
// second byte of a two-byte character.
enum class TMbcsByteType { mbSingleByte, mbLeadByte, mbTrailByte };
TMbcsByteType ByteType(const std::string& text, std::size_t index);
// The byte at index is a "\" of its own (not the second byte of a two-byte character).
bool IsPathDelimiter(const std::string& path, std::size_t index);
// Index of the last character of text that is one of delimiters (single-byte characters), npos
// when there is none. A second byte of a two-byte character never counts.
std::size_t LastDelimiter(const std::string& delimiters, const std::string& text);

// A file (not a folder) exists under the path.
bool FileExists(const std::string& fileName);
// A folder exists under the path (GetFileAttributesA reports the directory bit).
bool DirectoryExists(const std::string& path);
// Folder part including its final "\" ("C:\In\a.mp3" -> "C:\In\"); "" when there is none.
std::string ExtractFilePath(const std::string& fileName);
// Folder part without its final "\" unless that is a drive root ("C:\a.exe" -> "C:\").
std::string ExtractFileDir(const std::string& fileName);
// Name part after the last "\" or ":".
std::string ExtractFileName(const std::string& fileName);
// Extension from the last "." of the name part, the dot included; "" when none.
std::string ExtractFileExt(const std::string& fileName);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// The running executable's full path, and its folder (a drive root keeps its "\").
std::string ApplicationExeName();
std::string ApplicationExeDir();
// Bytes available to the current user on the drive (or file system) whose root is given, such as
// "C:\"; -1 when it cannot be queried (no such drive, no disk in it).
std::int64_t DiskFree(const std::string& root);

// While it lives, asking a drive without a disk fails quietly instead of putting up the system's
// "There is no disk in the drive" box; the error mode before it is restored afterwards. Nothing on
// systems without such boxes.
class TQuietDriveErrors
{
  public:
    TQuietDriveErrors();
    ~TQuietDriveErrors();
    TQuietDriveErrors(const TQuietDriveErrors&) = delete;
    TQuietDriveErrors& operator=(const TQuietDriveErrors&) = delete;

#ifdef _WIN32
  private:
    unsigned FOldMode = 0;
#endif
};
