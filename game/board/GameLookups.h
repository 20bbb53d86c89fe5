#pragma once

#include <string>

namespace Pine {
class PineFont;
class PineImage;
} // namespace Pine

// The game's lookups through the application: resources by id, a sound by name, the cursors.
Pine::PineImage* GetResImage(const std::string& id);
Pine::PineFont* GetResFont(const std::string& id);
std::wstring GetResString(const std::string& id);
void PlaySoundByName(const std::string& soundId);
void SetCustomCursor(bool enable);
void SetBusyCursor(bool busy);
