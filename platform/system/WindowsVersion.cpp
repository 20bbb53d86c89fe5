/*
 * Picks a name from the version numbers, the first matching branch winning, and appends the
 * service pack: 5.1 with "Service Pack 3" gives "Windows XP Service Pack 3". The workstation flag
 * counts only for 6.0 and 6.1.
 */
#include "platform/system/WindowsVersion.h"

namespace platform {

std::string windowsVersionName(int major, int minor, bool workstation, const std::string& servicePack) {
    // Stays as it is for major numbers outside 4 to 6.
    const char* name = "Windows";
    if (major == 4)
        name = minor == 0 ? "Windows 95" : minor == 90 ? "Windows ME" : "Windows 98";
    else if (major == 5)
        name = minor == 0 ? "Windows 2000" : minor == 2 ? "Windows Server 2003" : "Windows XP";
    else if (major == 6 && minor == 0)
        name = workstation ? "Windows Vista" : "Windows Server 2008";
    else if (major == 6 && minor == 1)
        name = workstation ? "Windows 7" : "Windows Server 2008 RC2";
    else if (major == 6 && minor >= 2)
        name = "Windows Vista";
    std::string result = name;
    if (!servicePack.empty())
        result += " " + servicePack;
    return result;
}

} // namespace platform
