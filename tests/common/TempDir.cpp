/*
 * Gives a test a folder of its own under a unique name and deletes the whole tree at scope end,
 * through Win32 calls on Windows and POSIX calls elsewhere. The constructor throws when no folder
 * can be made, while the removal in the destructor passes over failures. The static helpers take
 * full paths, such as operator/ builds, and move file contents as raw bytes.
 */
#include "TempDir.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
const char kSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

#ifdef _WIN32
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "\\" + name;
            // DeleteFileA refuses a read-only file, so the attribute goes first; a test that sets
            // it may end before resetting it.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &entry));
        // Closed before the removal below, since an open search handle can keep the folder in use.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}
#else
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // Removes files and empty folders alike; a nonzero result stops the nftw walk.
    return ::remove(path);
}
#endif
} // namespace

TempDir::TempDir()
{
#ifdef _WIN32
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // The process id separates test programs running at once, the counter the folders within one.
    // A leftover folder of the same name only moves the loop on to the next number.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        std::ostringstream name;
        name << base << "kadrelle-test-" << GetCurrentProcessId() << "-" << counter++;
        if (CreateDirectoryA(name.str().c_str(), nullptr)) {
            FPath = name.str();
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary folder");
    }
#else
    std::string pattern = "/tmp/kadrelle-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    FPath = pattern;
#endif
}

TempDir::~TempDir()
{
#ifdef _WIN32
    RemoveTree(FPath);
#else
    // FTW_DEPTH visits contents before their folder, which must be empty to be removed; FTW_PHYS
    // removes links without following them.
    nftw(FPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
#endif
}

std::string TempDir::operator/(const std::string& name) const
{
    return FPath + kSeparator + name;
}

void TempDir::WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string TempDir::ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::Exists(const std::string& path)
{
#ifdef _WIN32
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0;
#endif
}

std::vector<std::string> TempDir::Entries(const std::string& folder)
{
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
#else
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
#endif
    // The system lists entries in no dependable order; sorting lets tests compare against a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}
