#pragma once

#include <set>
#include <string>

// Texts and tables fixed for the whole run.

// Sits between two separators in folder paths; empty, so it adds nothing.
inline constexpr const wchar_t* kCompanyName = L"";
inline constexpr const wchar_t* kProductTitle = L"Kelvara";
inline constexpr const wchar_t* kProductVersion = L"1.0";
inline constexpr const wchar_t* kStringTableFile = L"res/xml/string.xml";
inline constexpr const wchar_t* kSettingsFile = L"res/xml/settings.xml";
inline constexpr const wchar_t* kResourceManifestFile = L"res/xml/resources.xml";

// Captions of the framework dialog's two buttons.
inline constexpr const wchar_t* kDialogYes = L"YES";
inline constexpr const wchar_t* kDialogNo = L"NO";
inline constexpr const wchar_t* kDialogOk = L"OK";
inline constexpr const wchar_t* kDialogCancel = L"CANCEL";

inline constexpr const char* kValleysMenuName = "ValleysMenu";
// The typed sequence that switches the hidden cheat mode on.
inline constexpr const wchar_t* kCheatSequence = L"kvcode";

// The printable ASCII characters, rendered up front by the TrueType text.
const std::wstring& DefaultCharacterSet();

// Attribute names a resource manifest element of each kind may carry; compared exactly.
struct ManifestAttributeNames {
    std::set<std::wstring> setDefaults;
    std::set<std::wstring> image;
    std::set<std::wstring> font;
    std::set<std::wstring> sound;
    std::set<std::wstring> music;
    std::set<std::wstring> movie;
};
const ManifestAttributeNames& AllowedManifestAttributes();
