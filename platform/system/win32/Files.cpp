/*
 * Does the layer's file and folder work through the wide-character Windows calls. Paths come in as
 * UTF-8, are widened just before a system call, and go back out narrowed, with '/' between
 * folders. Failure shows in the return value, and functions that take a reason or warning string
 * put the cause there as text. replaceFile swaps in whole new contents by way of a temporary file,
 * openExclusiveFile keeps a file open against other writers, and makePrivateFolder creates a
 * folder and then narrows its access through limitToCurrentUser.
 */
#include "platform/system/Files.h"

#include "platform/system/win32/WideText.h"

#include <windows.h>

#include <aclapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <random>
#include <vector>

namespace platform {

namespace {
// The C library's words for a system error where it has them, so a report reads as it does
// after a failed fopen (and as on other systems); the number otherwise.
std::string describeError(DWORD error) {
    int code = 0;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        code = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_LOCK_VIOLATION:
        code = EACCES;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        code = EMFILE;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        code = ENOMEM;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        code = ENOSPC;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
        code = EINVAL;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        code = ENAMETOOLONG;
        break;
    default:
        // A code with no errno counterpart above keeps its number, so the report still identifies
        // it.
        return "Windows error " + std::to_string(error);
    }
    return strerror(code);
}

// 100-nanosecond steps since 1601 to seconds since 1970.
int64_t unixSeconds(const FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The division drops the fraction of a second. 116444736000000000 ticks give 11644473600
    // seconds, which comes out as 0, the start of 1970; earlier times come out negative.
    return int64_t(ticks / 10000000ULL) - 11644473600LL;
}

// Always gives the number, where describeError prefers the C library's words.
std::string errorText(DWORD error) {
    return "Windows error " + std::to_string(error);
}

// A folder of the system's as a UTF-8 path with '/' between its folders and none at its end.
std::string forwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The size check keeps a path that is only "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Looks up a system folder by its CSIDL number. The buffer has the MAX_PATH characters the call
// expects, and a failed lookup gives an empty string that callers have to check for.
std::string shellFolder(int which) {
    wchar_t folder[MAX_PATH] = {0};
    if (SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    return forwardSlashes(narrow(folder));
}

// A drive's path, a share's, or one from the root of the current drive: never one that depends on
// the working folder.
bool isAbsolute(const std::wstring& path) {
    // The third character matters: "C:/saves" passes, while "C:saves" is refused because it
    // depends on the working folder of drive C.
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// Gives the folder one access rule, for the user running the process (full control, passed on
// to everything made inside it), and none inherited from above.
DWORD limitToCurrentUser(const std::wstring& path) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return GetLastError();
    DWORD size = 0;
    // Called without a buffer, this fails on purpose and only reports the size needed; the second
    // call below fetches the data.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size ? size : 1);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        // The error is read before CloseHandle, which could replace it.
        DWORD error = GetLastError();
        CloseHandle(token);
        return error;
    }
    CloseHandle(token);
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    // SET_ACCESS replaces whatever the list held for this user instead of adding to it.
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID the name field is read as a pointer to a SID, hence the cast. The SID
    // lies inside the user buffer, so that buffer has to live until the list is built.
    access.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    PACL list = nullptr;
    // No old list is passed in, so the new one holds this single rule.
    DWORD error = SetEntriesInAclW(1, &access, nullptr, &list);
    if (error != ERROR_SUCCESS)
        return error;
    // The call below takes a non-const name, so it gets a copy.
    std::wstring name = path;
    // The protected flag is what cuts off the rules inherited from the parent; without it they
    // would apply beside the new one.
    error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, list, nullptr);
    // SetEntriesInAclW allocated the list, and it is released with LocalFree whether or not it
    // could be applied.
    LocalFree(list);
    return error;
}
// The search pattern that lists every entry of a folder, whichever separator its name ends in.
std::wstring everythingIn(const std::string& folder) {
    std::wstring pattern = widen(folder);
    if (pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'\\';
    return pattern + L'*';
}

} // namespace

// Reads the attributes without opening the file. The status pointer may be null when the caller
// only asks whether the path exists.
bool statPath(const std::string& path, FileStatus* status) {
    if (path.empty())
        return false;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &info)) {
        // Callers report why, as stat's callers do.
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return false;
    }
    if (status) {
        status->isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Sizes come in two 32-bit halves: high 1 and low 5 make 4294967301 bytes. Folders report
        // 0.
        status->size = status->isFolder ? 0 : (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status->modificationTime = unixSeconds(info.ftLastWriteTime);
    }
    return true;
}

// The mode is the POSIX one: a new folder takes its parent's access rules here (the per-user
// folder's own rule is set by whoever makes it).
bool makeFolder(const std::string& path, unsigned) {
    return !path.empty() && CreateDirectoryW(widen(path).c_str(), nullptr) != 0;
}

// Calls visit with each entry's bare name and whether it is a folder, until visit returns false.
// Stopping early still counts as success; false means that the listing could not be started. The
// system's own "." and ".." entries are passed on too, so a visitor that descends into folders
// must skip them.
bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit) {
    if (path.empty())
        return false;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(everythingIn(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::string name = narrow(entry.cFileName);
        if (!visit(name.c_str(), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
            break;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

// Opens the path and asks the system for the handle's final name, which follows links. The file or
// folder therefore has to exist; otherwise the result is empty.
std::string resolvedPath(const std::string& path) {
    if (path.empty())
        return std::string();
    // Folders open only with the backup flag; neither kind is read or written here.
    HANDLE handle = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::string();
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    // On success the length leaves out the terminating null, so it is below the buffer size. A
    // larger value is the size needed, and the call is repeated once with that much room.
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    if (length == 0 || length >= final.size())
        return std::string();
    final.resize(length);
    // "\\?\C:\..." for a drive, "\\?\UNC\server\..." for a share.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
        final = L"\\\\" + final.substr(8);
    else if (final.rfind(L"\\\\?\\", 0) == 0)
        final = final.substr(4);
    // A share ends up as "//server/share/..." and a drive path as "C:/...".
    std::string result = narrow(final);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

FILE* openFile(const std::string& path, const char* mode) {
    if (path.empty() || !mode)
        return nullptr;
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

// The 64-bit calls are needed because long has 32 bits on Windows, so plain fseek and ftell cannot
// address positions past 2 GiB.
bool seekFile(FILE* file, int64_t offset, int origin) {
    return _fseeki64(file, offset, origin) == 0;
}

int64_t tellFile(FILE* file) {
    return _ftelli64(file);
}

bool removeFile(const std::string& path) {
    return !path.empty() && DeleteFileW(widen(path).c_str()) != 0;
}

// Replaces an existing target file. Copying is not allowed as a fallback, so a move to another
// volume fails.
bool renameFile(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() &&
           MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Others may read the file while it is held (the log is read while the game runs), not write it.
FILE* openExclusiveFile(const std::string& path, bool& busy, std::string& reason) {
    busy = false;
    if (path.empty()) {
        reason = "no file name";
        return nullptr;
    }
    // OPEN_ALWAYS creates a missing file but keeps the contents of an existing one; a caller that
    // wants it empty uses truncateFile afterwards.
    HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A sharing violation means that some handle already open conflicts with this one, as when
        // a second process asks for the file held here. The caller gets busy to tell that from
        // other failures.
        busy = error == ERROR_SHARING_VIOLATION;
        reason = busy ? "in use by another process" : describeError(error);
        return nullptr;
    }
    // From here the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
    // Each failure path closes just the outermost owner, because closing both would close the same
    // handle twice.
    int descriptor = _open_osfhandle(intptr_t(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        reason = strerror(errno);
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(descriptor, "r+b");
    if (!file) {
        reason = strerror(errno);
        _close(descriptor);
    }
    return file;
}

bool truncateFile(FILE* file) {
    // Buffered output is flushed first, or it would land in the file after the cut.
    return file && fflush(file) == 0 && _chsize_s(_fileno(file), 0) == 0;
}

// Writes the bytes to a new file beside the target, then renames it over the target, so a failed
// write leaves the old contents in place. NotCreated means no temporary file could be made,
// NotWritten that a later step failed. The name last tried stays in temporary.
ReplaceResult replaceFile(const std::string& path, const char* marker, const void* bytes, size_t size,
                          std::string& temporary, std::string& reason) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Starting from "exists" lets the loop begin. Only a name collision earns another attempt, up
    // to 100; other errors end the loop at once.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS;
         ++attempt) {
        // Extending the full path keeps the temporary file in the target's folder, and so on the
        // same volume, which the rename needs.
        temporary = path + marker;
        for (int i = 0; i < 6; ++i)
            temporary += letters[random() % (sizeof(letters) - 1)];
        // CREATE_NEW fails if the name is taken, so another file is never overwritten. Sharing is
        // 0, so nobody else can open the file while it is being written.
        handle = CreateFileW(widen(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            error = GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE) {
        reason = errorText(error);
        return ReplaceResult::NotCreated;
    }
    const char* next = static_cast<const char*>(bytes);
    size_t remaining = size;
    bool ok = true;
    while (ok && remaining > 0) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB; 2.5
        // GiB takes at least three writes.
        DWORD chunk = remaining > (1u << 30) ? (1u << 30) : DWORD(remaining);
        DWORD written = 0;
        ok = WriteFile(handle, next, chunk, &written, nullptr) && written > 0;
        next += written;
        remaining -= written;
    }
    // The data has to reach the disk before the rename, or a crash could leave the target's name
    // on incomplete contents.
    ok = ok && FlushFileBuffers(handle);
    if (!ok)
        error = GetLastError();
    // CloseHandle stands first so that it runs even after a failure. The handle must be closed
    // before the rename or the delete, since it shares the file with nobody.
    ok = CloseHandle(handle) && ok;
    if (ok && !MoveFileExW(widen(temporary).c_str(), widen(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        ok = false;
    }
    if (!ok) {
        reason = errorText(error);
        DeleteFileW(widen(temporary).c_str());
        return ReplaceResult::NotWritten;
    }
    return ReplaceResult::Done;
}

// Finds out whether a folder can be listed by starting a search and dropping it at once. An empty
// result means there is no problem.
std::string folderReadProblem(const std::string& path) {
    if (path.empty())
        return "no folder name";
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(everythingIn(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return errorText(GetLastError());
    FindClose(search);
    return std::string();
}

std::string userDataBase() {
    const wchar_t* named = _wgetenv(L"APPDATA");
    // A relative APPDATA would move the user's data with the working folder, so it is ignored in
    // favour of the shell's answer.
    if (named && isAbsolute(named))
        return forwardSlashes(narrow(named));
    return shellFolder(CSIDL_APPDATA);
}

// Unlike the other folder functions, this result ends in '/', so a file name can be appended
// directly.
std::string fontsFolder() {
    std::string windows = shellFolder(CSIDL_WINDOWS);
    return windows.empty() ? std::string() : windows + "/Fonts/";
}

// An existing folder is accepted and gets the same access rule as a new one. On each failure the
// warning says which step stopped it.
bool makePrivateFolder(const std::string& path, std::string& warning) {
    std::wstring wide = widen(path);
    if (wide.empty() || (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
        warning = "cannot create " + path;
        return false;
    }
    // ERROR_ALREADY_EXISTS is also what a plain file of that name gives, so the kind is checked
    // before the access rules are touched.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        warning = path + " is not a folder";
        return false;
    }
    if (DWORD error = limitToCurrentUser(wide); error != ERROR_SUCCESS) {
        warning = "cannot limit " + path + " to its user (" + errorText(error) + ")";
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        warning = "cannot write to " + path + " (read-only)";
        return false;
    }
    return true;
}

// Covers control characters and the punctuation Windows reserves. Both slashes return false here,
// so a caller checking a single name has to deal with separators itself.
bool refusedInFileName(uint32_t code) {
    return code < 0x20 || code == '<' || code == '>' || code == ':' || code == '"' || code == '|' || code == '?' ||
           code == '*';
}

} // namespace platform
