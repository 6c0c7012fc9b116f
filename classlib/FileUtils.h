// Path and file helpers. Paths are 8-bit strings in the system code page with "\" separators.
#pragma once

#include <string>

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
