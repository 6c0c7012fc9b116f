// A fresh folder in the system's temporary folder, removed with everything in it at scope end.
#pragma once

#include <string>
#include <vector>

class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing separator.
    const std::string& Path() const { return FPath; }
    // Path of an entry inside the folder.
    std::string operator/(const std::string& name) const;

    // Writes a file (replacing it) with the given bytes.
    static void WriteFile(const std::string& path, const std::string& bytes);
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);
    // The names of the files and folders in a folder ("." and ".." left out), sorted; empty when
    // the folder cannot be read.
    static std::vector<std::string> Entries(const std::string& folder);

  private:
    std::string FPath;
};
