/*
 * Converts, parses, formats and edits text, takes paths apart, and finds the per-user and fonts
 * folders. UTF-8 and wide text meet in WidenString and NarrowString, and the file checks, folder
 * lookup and clipboard functions use that pair to cross to the narrow strings of the layers below.
 * The profile name and the folders already found sit in one mutex-guarded state.
 * SetProfileFolderName has to run before the first successful GetUserDataFolder, because the path
 * cached there is not rebuilt when the name changes later.
 */
#include "framework/util/Utils.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/util/GlobalConstants.h"

#include "platform/system/Files.h"
#include "platform/system/Locale.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {

// One fixed locale for everything that formats or cases text: "." decimals and full Unicode
// case tables, whatever the process locale is.
using platform::FixedLocaleScope;

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

size_t lastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

// An empty string here means "not set yet": the folder getters fill their field on the first call
// that succeeds and return the stored text afterwards. The lock covers all three strings, so they
// are read and written only while it is held.
struct FolderState {
    std::mutex lock;
    std::wstring profileName;
    std::wstring userDataFolder;
    std::wstring fontsFolder;
};

// A function-local static is built on first use and its construction is thread-safe, so the folder
// functions work even when called while other globals are still being initialised.
FolderState& folderState() {
    static FolderState state;
    return state;
}

} // namespace

// Decodes UTF-8 strictly: the lead byte gives the number of continuation bytes, and each of those
// adds six bits. One bad sequence anywhere discards the whole result, so a caller gets all of the
// text or "". For example C3 A9 starts with code 3 and one extra byte, and (3 << 6) | 0x29 gives
// U+00E9.
std::wstring WidenString(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = (unsigned char)text[i];
        if (c < 0x80) {
            result.push_back(wchar_t(c));
            ++i;
            continue;
        }
        int extra;
        uint32_t code;
        // The smallest code that needs this sequence length, used below to refuse overlong forms.
        uint32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            return std::wstring();
        }
        // The last continuation byte is at i + extra, so this stops a sequence cut off by the end
        // of the text before the loop reads past it.
        if (i + size_t(extra) >= n)
            return std::wstring();
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = (unsigned char)text[i + k];
            if ((next & 0xC0) != 0x80)
                return std::wstring();
            code = (code << 6) | (next & 0x3F);
        }
        // C0 80, for instance, decodes to 0, which is below the two-byte minimum of 0x80.
        // Surrogate halves and codes beyond U+10FFFF are not valid characters in UTF-8 either.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::wstring();
        AppendCodePoint(result, code);
        i += size_t(extra) + 1;
    }
    return result;
}

// Encodes each character in the shortest of the four UTF-8 lengths. As in WidenString, one
// character that cannot be encoded makes the whole result "", so callers that need to notice a
// failure test for an empty string.
std::string NarrowString(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = uint32_t(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            // A UTF-16 pair that reached us unjoined.
            uint32_t low = uint32_t(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i keeps the low half from being read again as a lone
                // one.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A half still in this range after the joining step had no partner, and UTF-8 has no form
        // for it.
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return std::string();
        if (code < 0x80) {
            result.push_back(char(code));
        } else if (code < 0x800) {
            result.push_back(char(0xC0 | (code >> 6)));
            result.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(char(0xE0 | (code >> 12)));
            result.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(char(0x80 | (code & 0x3F)));
        } else {
            result.push_back(char(0xF0 | (code >> 18)));
            result.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

std::wstring ToWideString(const std::string& text) {
    return WidenString(text);
}
std::string ToNarrowString(const std::wstring& text) {
    return NarrowString(text);
}

// Accumulates digits from left to right in base 10, or in base 16 once an "x" has been met. Any
// other character rejects the whole text, including a number followed by blanks.
bool StringToInt(const std::wstring& text, int& value) {
    value = 0;
    if (text.empty())
        return false;
    // Unsigned so that the intended 32-bit wrap-around is defined.
    uint32_t result = 0;
    uint32_t base = 10;
    bool negative = false;
    size_t i = 0;
    if (text[0] == L'-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9') {
            digit = uint32_t(c - L'0');
        } else if ((c == L'x' || c == L'X') && i == 1 && result == 0) {
            // The prefix is recognised at index 1 while the value is still 0, and a to f count as
            // digits only after it. "0x1F" therefore runs 0, base 16, 1, then 1 * 16 + 15 = 31.
            base = 16;
            continue;
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = uint32_t(c - L'a' + 10);
        } else if (base == 16 && c >= L'A' && c <= L'F') {
            digit = uint32_t(c - L'A' + 10);
        } else {
            value = 0;
            return false;
        }
        // Values above the int range wrap instead of failing: "4294967295" fills all 32 bits and
        // comes out as -1.
        result = result * base + digit;
    }
    // Negating as unsigned also handles the lowest int: "-2147483648" holds 0x80000000 here, whose
    // negation is the same bit pattern.
    if (negative)
        result = 0u - result;
    value = int32_t(result);
    return true;
}

namespace {

// Shared by both StringToDouble overloads. It reads the digits by hand instead of through the C
// library, so the process locale cannot change the decimal point. "-12.5" builds 1, then 12, adds
// 5 * 0.1 and applies the sign last.
template <typename Char> bool parseDouble(const std::basic_string<Char>& text, double& value) {
    value = 0;
    if (text.empty())
        return false;
    double result = 0;
    size_t i = 0;
    bool negative = false;
    if (text[0] == Char('-')) {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        Char c = text[i];
        if (c == Char('.'))
            break;
        if (c < Char('0') || c > Char('9')) {
            value = 0;
            return false;
        }
        result = double(int(c - Char('0')) + result * 10.0);
    }
    if (i < text.size()) {
        // The weight of the next decimal place, divided by ten after each digit. Long double keeps
        // the rounding error of the repeated division small where that type is wider than double.
        long double factor = 0.1L;
        for (++i; i < text.size(); ++i) {
            Char c = text[i];
            if (c < Char('0') || c > Char('9')) {
                value = 0;
                return false;
            }
            result = double(result + (long double)(int(c - Char('0'))) * factor);
            factor /= 10;
        }
    }
    value = negative ? -result : result;
    return true;
}

} // namespace

bool StringToDouble(const std::string& text, double& value) {
    return parseDouble(text, value);
}
bool StringToDouble(const std::wstring& text, double& value) {
    return parseDouble(text, value);
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

// Tries a stack buffer first, so short texts need no temporary heap buffer, then doubles a heap
// buffer until the text fits. A text of 200 characters misses the 160 of the first try and fits
// the 320 of the second.
std::string FormatStringV(const char* format, va_list args) {
    constexpr int kFirstSize = 160;
    constexpr size_t kLimit = 1000000;
    // Has to stay alive across every vsnprintf call below, since the decimal point is chosen
    // during formatting.
    FixedLocaleScope scope;
    char buffer[kFirstSize + 1];
    va_list copy;
    // A va_list is used up by the call that reads it, so each attempt formats from a fresh copy
    // and args itself stays unread.
    va_copy(copy, args);
    int length = vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    if (length <= kFirstSize)
        return std::string(buffer, size_t(length));
    size_t size = kFirstSize;
    std::vector<char> heap;
    do {
        size *= 2;
        heap.assign(size + 1, 0);
        va_copy(copy, args);
        length = vsnprintf(heap.data(), heap.size(), format, copy);
        va_end(copy);
    } while (length >= 0 && size_t(length) > size && size < kLimit);
    if (length < 0)
        return std::string();
    // Doubling from 160 passes kLimit at 1310720, the largest size tried. A longer text is cut to
    // that size, hence the min: length may exceed what the buffer holds.
    return std::string(heap.data(), std::min(size_t(length), size));
}

std::wstring FormatWideString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWideStringV(format, args);
    va_end(args);
    return result;
}

// Copies the text while looking for conversions. At a '%' it reads ahead with end, and commits to
// a number only if the digits are followed by 'd' and a number is left; otherwise just the '%' is
// copied and scanning resumes at the next character.
std::wstring FormatTableText(const std::wstring& format, std::initializer_list<int> numbers) {
    std::wstring out;
    const int* next = numbers.begin();
    size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i];
        if (c != L'%' || i + 1 >= format.size()) {
            out += c;
            ++i;
            continue;
        }
        if (format[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        size_t end = i + 1;
        const bool zeroPad = format[end] == L'0';
        size_t width = 0;
        // The check on width stops the reading once it reaches 100, so no width goes above 999 and
        // the product cannot overflow. A longer run of digits fails the test for 'd' below and
        // stays as text.
        while (end < format.size() && format[end] >= L'0' && format[end] <= L'9' && width < 100)
            width = width * 10 + size_t(format[end++] - L'0');
        if (end >= format.size() || format[end] != L'd' || next == numbers.end()) {
            out += c;
            ++i;
            continue;
        }
        std::wstring digits = std::to_wstring(*next++);
        const bool negative = !digits.empty() && digits[0] == L'-';
        if (digits.size() < width) {
            const size_t pad = width - digits.size();
            // Zeros go between the sign and the digits, blanks before the sign: -42 becomes
            // "-0042" with "%05d" and "  -42" with "%5d".
            if (zeroPad)
                digits.insert(negative ? 1 : 0, pad, L'0');
            else
                digits.insert(0, pad, L' ');
        }
        out += digits;
        i = end + 1;
    }
    return out;
}

// Differs from FormatStringV at the upper end: a text that does not fit the largest buffer gives
// "" instead of a shortened text, because a return of -1 does not tell how much of the buffer is
// usable.
std::wstring FormatWideStringV(const wchar_t* format, va_list args) {
    constexpr int kFirstSize = 160;
    constexpr size_t kLimit = 1000000;
    FixedLocaleScope scope;
    wchar_t buffer[kFirstSize + 1];
    va_list copy;
    va_copy(copy, args);
    int length = vswprintf(buffer, kFirstSize + 1, format, copy);
    va_end(copy);
    // The C library gives -1 when the text does not fit; some (Windows' C99 one) give the length
    // it would have had, as snprintf does, with only the part that fit in the buffer.
    if (length >= 0 && length <= kFirstSize)
        return std::wstring(buffer, size_t(length));
    // vswprintf gives -1 both when the text does not fit and on a bad format, hence the cap.
    size_t size = kFirstSize;
    std::vector<wchar_t> heap;
    while (size < kLimit) {
        size *= 2;
        heap.assign(size + 1, 0);
        va_copy(copy, args);
        length = vswprintf(heap.data(), heap.size(), format, copy);
        va_end(copy);
        if (length >= 0 && size_t(length) <= size)
            return std::wstring(heap.data(), size_t(length));
    }
    return std::wstring();
}

// Cases each wchar_t by itself, so the result has the same length as the input and indexes into
// one are valid in the other.
std::wstring StringToUpper(const std::wstring& text) {
    std::wstring result(text);
    for (wchar_t& c : result)
        c = wchar_t(platform::upperCase(uint32_t(c)));
    return result;
}

std::wstring UpperCase(const std::wstring& text) {
    return StringToUpper(text);
}

std::wstring StringToLower(const std::wstring& text) {
    std::wstring result(text);
    for (wchar_t& c : result)
        c = wchar_t(platform::lowerCase(uint32_t(c)));
    return result;
}

std::wstring LowerCase(const std::wstring& text) {
    return StringToLower(text);
}

// Bytes of multi-byte UTF-8 characters lie outside 'A' to 'Z', so such characters pass through
// whole.
std::string LowerCase(const std::string& text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

std::wstring& ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // An empty from would be found at every position, and the loop below would never end.
    if (from.empty() || from == to)
        return text;
    size_t position = text.find(from);
    while (position != std::wstring::npos) {
        text.replace(position, from.size(), to);
        // Skipping the inserted text means new matches formed with it are not seen: "aaa" with
        // "aa" replaced by "a" gives "aa", not "a".
        position = text.find(from, position + to.size());
    }
    return text;
}

// Reverses XmlEncodeEntities: "&nbsp;" becomes an ordinary blank and "&cr;" a newline, so encoded
// text comes back as it was. An '&' with no ';' anywhere after it is kept as a plain character.
std::wstring XmlDecodeEntities(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'&') {
            result.push_back(c);
            ++i;
            continue;
        }
        size_t end = text.find(L';', i + 1);
        if (end == std::wstring::npos) {
            result.push_back(c);
            ++i;
            continue;
        }
        std::wstring name = text.substr(i + 1, end - i - 1);
        if (name == L"lt")
            result.push_back(L'<');
        else if (name == L"amp")
            result.push_back(L'&');
        else if (name == L"gt")
            result.push_back(L'>');
        else if (name == L"quot")
            result.push_back(L'"');
        else if (name == L"apos")
            result.push_back(L'\'');
        else if (name == L"nbsp")
            result.push_back(L' ');
        else if (name == L"cr")
            result.push_back(L'\n');
        else
            result.push_back(L'&');
        i = end + 1;
    }
    return result;
}

// Two blanks in a row become " &nbsp;". An encoded blank still counts as a blank for the next
// character, so a run of three gives one plain blank and two entities.
std::wstring XmlEncodeEntities(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size());
    bool previousSpace = false;
    for (wchar_t c : text) {
        bool space = false;
        switch (c) {
        case L'\n':
            result += L"&cr;";
            break;
        case L'"':
            result += L"&quot;";
            break;
        case L'&':
            result += L"&amp;";
            break;
        case L'\'':
            result += L"&apos;";
            break;
        case L'<':
            result += L"&lt;";
            break;
        case L'>':
            result += L"&gt;";
            break;
        case L' ':
            // Readers collapse blank runs, so every blank after the first is kept as an entity.
            result += previousSpace ? L"&nbsp;" : L" ";
            space = true;
            break;
        default:
            result.push_back(c);
        }
        previousSpace = space;
    }
    return result;
}

std::wstring GetFileName(const std::wstring& path, bool withoutExtension) {
    size_t separator = lastSeparator(path);
    size_t start = separator == std::wstring::npos ? 0 : separator + 1;
    if (withoutExtension) {
        size_t dot = path.rfind(L'.');
        // The dot must come after the last separator, or the dot of a folder would cut the name:
        // "dir.d/readme" has no extension and gives "readme".
        if (dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator))
            return path.substr(start, dot - start);
    }
    return path.substr(start);
}

std::wstring GetFileDir(const std::wstring& path, bool keepSeparator) {
    size_t separator = lastSeparator(path);
    if (separator == std::wstring::npos)
        return std::wstring();
    return path.substr(0, keepSeparator ? separator + 1 : separator);
}

// Takes off one separator at most, so "a//" becomes "a/".
std::wstring RemoveTrailingSlash(const std::wstring& path) {
    if (!path.empty() && isSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

// Compares the name with and without its extension; what the longer one has extra is the dot and
// the extension. "a/b.txt" gives "b.txt" and "b", so the text from index 2 on is "txt", without
// the dot.
std::wstring GetFileExtension(const std::wstring& path) {
    std::wstring full = GetFileName(path, false);
    std::wstring bare = GetFileName(path, true);
    if (full.size() <= bare.size())
        return std::wstring();
    return full.substr(bare.size() + 1);
}

// A path that is empty or cannot be written as UTF-8 narrows to "" and counts as not existing,
// without a call to the file system.
bool FileExists(const std::wstring& path) {
    std::string narrow = NarrowString(path);
    return !narrow.empty() && KMiscTools::fileExists(narrow.c_str());
}

bool RemoveFile(const std::wstring& path) {
    std::string narrow = NarrowString(path);
    return !narrow.empty() && remove(narrow.c_str()) == 0;
}

void MakeDirectories(const std::wstring& path) {
    // Only "/" separates here: "\" is a legal character in a Linux file name. Failures (folders
    // that exist) are expected and ignored.
    if (path.empty())
        return;
    // Parents come before children, as a folder can only be made inside an existing one: "/a/b"
    // creates "/a" and then "/a/b". Starting at 1 skips the root, whose prefix would be empty.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == L'/')
            KMiscTools::createDirectory(path.substr(0, i).c_str());
    KMiscTools::createDirectory(path.c_str());
}

namespace {

// Accepts a name that stays one level below its parent folder. Both separators are refused
// whatever the platform, and so is an embedded zero, which would end the path early in C calls.
bool isPlainComponent(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == 0)
            return false;
    return true;
}

} // namespace

std::wstring GetProfileFolderName() {
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.profileName;
}

void SetProfileFolderName(const std::wstring& name) {
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    // The name may come from data: it must not lead out of the data folder.
    state.profileName = isPlainComponent(name) ? name : std::wstring(kProductTitle);
}

std::wstring GetUserDataBase() {
    return WidenString(platform::userDataBase());
}

// Builds the path on the first call and holds the lock throughout, so two threads cannot both
// create the folder. The mutex is not recursive, so the profile name is read from the state
// directly; calling GetProfileFolderName here would deadlock. Without a usable base the result is
// "" and nothing is cached, so the next call tries again.
std::wstring GetUserDataFolder() {
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.userDataFolder.empty())
        return state.userDataFolder;

    std::string base = NarrowString(GetUserDataBase());
    if (base.empty())
        return state.userDataFolder;
    std::wstring name = state.profileName.empty() ? std::wstring(kProductTitle) : state.profileName;
    std::wstring folder = WidenString(base);
    if (folder.empty())
        return state.userDataFolder;
    // The base has to exist before the profile folder can be created inside it.
    MakeDirectories(folder);
    folder += L"/" + name;
    std::string warning;
    if (!platform::makePrivateFolder(NarrowString(folder), warning))
        KMiscTools::logMessage("GetUserDataFolder: WARNING : %s", warning.c_str());
    state.userDataFolder = folder + L"/";
    // The resource layer reads absolute paths only inside the data folder and this one.
    KResource::setUserFolder(NarrowString(state.userDataFolder).c_str());
    return state.userDataFolder;
}

// An empty answer from the platform is not remembered, so it is asked again on the next call.
std::wstring GetFontsFolder() {
    FolderState& state = folderState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.fontsFolder.empty())
        state.fontsFolder = WidenString(platform::fontsFolder());
    return state.fontsFolder;
}

void WriteClipboardText(const std::wstring& text, KWindow*) {
    platform::setClipboardText(NarrowString(text));
}

std::wstring ReadClipboardText(KWindow*) {
    if (!platform::hasClipboardText())
        return std::wstring();
    return WidenString(platform::getClipboardText());
}
