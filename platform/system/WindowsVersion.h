#pragma once

#include <string>

namespace platform {

// The name the engine's start-up report gives a Windows version (with its service-pack text
// after a space, when there is one). Versions past 6.1 read as "Windows Vista": a program
// without a compatibility manifest is told 6.2 by every later Windows.
std::string windowsVersionName(int major, int minor, bool workstation, const std::string& servicePack);

} // namespace platform
