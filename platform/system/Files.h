#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace platform {

struct FileStatus {
    bool isFolder = false;
    uint64_t size = 0;
    int64_t modificationTime = 0; // seconds since 1970
};

// True when a file or folder exists at path; fills status when given.
bool statPath(const std::string& path, FileStatus* status = nullptr);

// Creates one folder (its parent must exist). False when it already exists or cannot be made.
bool makeFolder(const std::string& path, unsigned mode = 0777);

// Calls visit(name, isFolder) for every entry of the folder in the order the file system gives
// them, "." and ".." included, until visit returns false. False when the folder cannot be read.
bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit);

// The absolute path of an existing file or folder with every link on its way followed, its
// folders parted by '/'; "" when it does not exist.
std::string resolvedPath(const std::string& path);

// fopen's work on a UTF-8 name (through the wide-character calls on Windows, whose narrow ones
// take the ANSI code page).
FILE* openFile(const std::string& path, const char* mode);

// fseeko and ftello with 64-bit offsets (Windows' off_t has 32 bits).
bool seekFile(FILE* file, int64_t offset, int origin);
int64_t tellFile(FILE* file);

// Removes a file; renames one, replacing a file already called to.
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);

// Opens a file to read and write, made when missing, held by this process alone until closed:
// while it is open, another opening of it here (from any process) fails with busy set. The file
// is not handed to child processes. On failure reason says why.
FILE* openExclusiveFile(const std::string& path, bool& busy, std::string& reason);

// Empties an open file (its position is left alone).
bool truncateFile(FILE* file);

// Replaces a file's whole content at once: the bytes go to a new file beside it, named path +
// marker + six random letters or digits, which is flushed to the disk and then renamed over path,
// so a reader or a crash sees either the old content or the new. On failure the new file is
// removed, reason says why and temporary names it (when it could not even be made, the call
// gives NotCreated).
enum class ReplaceResult { Done, NotCreated, NotWritten };
ReplaceResult replaceFile(const std::string& path, const char* marker, const void* bytes, size_t size,
                          std::string& temporary, std::string& reason);

// Why an existing folder's files cannot be listed and read ("" when they can).
std::string folderReadProblem(const std::string& path);

// The folder under which each program keeps its per-user folder, without a trailing separator:
// $XDG_DATA_HOME (absolute), else ~/.local/share on Linux; %APPDATA%, else the system's
// application-data folder on Windows. "" when there is none.
std::string userDataBase();

// The system's fonts folder with a trailing separator ("" when unknown).
std::string fontsFolder();

// Makes a folder (its parent must exist) that the user running the process alone may read, write
// or enter, or gives that rule to the folder already there. False with a warning (the folder
// named) when it cannot be made or written.
bool makePrivateFolder(const std::string& path, std::string& warning);

// Whether the system refuses the character (a Unicode code point) in a file's name, the folder
// separator aside: NUL on Linux; on Windows also the other controls and < > : " | ? *.
bool refusedInFileName(uint32_t code);

} // namespace platform
