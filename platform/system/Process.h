#pragma once

#include <string>

namespace platform {

// Full path of the running executable ("" when it cannot be read).
std::string executablePath();

} // namespace platform
