// The single-instance part of KMiscTools: the window-class name and the check itself.

#include "engine/system/KMiscTools.h"

#include "platform/window/SingleInstance.h"

#include <string>

namespace {

constexpr size_t kNameSize = 256;

wchar_t g_gameName[kNameSize] = {0};
wchar_t g_className[kNameSize] = {0};
bool g_classNameSet = false;

} // namespace

// Returns true when another instance holds the name, false when the program may go on.
bool KMiscTools::checkSingleInstance(const char* gameName) {
    // Each byte of the name becomes one character, whatever the encoding.
    size_t length = 0;
    // The cast through uint8_t stops bytes above 0x7F from being sign-extended: 0xE9 becomes
    // character 0xE9. A null name counts as empty.
    for (; gameName && gameName[length] && length < kNameSize - 1; ++length)
        g_gameName[length] = wchar_t(uint8_t(gameName[length]));
    g_gameName[length] = 0;

    std::wstring className = L"__dezud_wclass_" + std::wstring(g_gameName) + L"__";
    // Prefix and suffix take 17 characters, so a game name longer than 237 loses its end and the
    // closing underscores.
    if (className.size() > kNameSize - 2)
        className.resize(kNameSize - 2);
    // std::wstring::copy writes no terminator, hence the next line.
    className.copy(g_className, className.size());
    g_className[className.size()] = 0;
    g_classNameSet = true;

    switch (platform::claimSingleInstance(toUtf8(g_className))) {
    case platform::InstanceClaim::Running:
        return true;
    case platform::InstanceClaim::First:
        return false;
    case platform::InstanceClaim::Failed:
        break;
    }
    // A failed claim counts as the first instance, so a broken lock does not keep the game from
    // starting.
    logMessage("System: single-instance lock unavailable, WARNING");
    return false;
}

void KMiscTools::setSingleInstanceFolder(const char* folder) {
    platform::setSingleInstanceFolder(folder ? folder : "");
}

const wchar_t* KMiscTools::getWindowClassName() {
    return g_className;
}

bool KMiscTools::isWindowClassNameSet() {
    return g_classNameSet;
}
