/*
 * Looks up and stores named values, with a separate map for each value type. The getters search
 * with find and so never insert a key, which keeps a lookup from showing up later in the Has
 * methods or in the maps handed out for iteration. A getter with a fallback returns it silently,
 * while one without logs a warning and returns false, zero or an empty value.
 */
#include "framework/xml/PineProperties.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/Utils.h"

namespace Pine {

// A key stored under another type does not match: after SetInteger(L"a", 1), asking for Boolean
// "a" still gives the fallback.
bool PineProperties::GetBoolean(const std::wstring& key, bool fallback) const {
    auto found = booleans.find(key);
    return found == booleans.end() ? fallback : found->second;
}

bool PineProperties::GetBoolean(const std::wstring& key) const {
    auto found = booleans.find(key);
    if (found != booleans.end())
        return found->second;
    // The key is narrowed because %s takes a char string. A temporary string lives until the end
    // of the whole call, so c_str() stays valid while the message is formatted.
    KMiscTools::logMessage(
        "Pine::PineProperties::GetBoolean :Warning: %s Boolean Variable not found. {Default = false;}",
        NarrowString(key).c_str());
    return false;
}

int PineProperties::GetInteger(const std::wstring& key, int fallback) const {
    auto found = integers.find(key);
    return found == integers.end() ? fallback : found->second;
}

int PineProperties::GetInteger(const std::wstring& key) const {
    auto found = integers.find(key);
    if (found != integers.end())
        return found->second;
    KMiscTools::logMessage(
        "Pine::PineProperties::GetInteger :Warning: %s Integer Variable not found. {Default = 0;}",
        NarrowString(key).c_str());
    return 0;
}

double PineProperties::GetDouble(const std::wstring& key, double fallback) const {
    auto found = doubles.find(key);
    return found == doubles.end() ? fallback : found->second;
}

double PineProperties::GetDouble(const std::wstring& key) const {
    auto found = doubles.find(key);
    if (found != doubles.end())
        return found->second;
    KMiscTools::logMessage(
        "Pine::PineProperties::GetDouble :Warning: %s Double Variable not found. {Default = 0.0;}",
        NarrowString(key).c_str());
    return 0.0;
}

// Returns a copy, so the result stays valid after the key is set again or the store is cleared.
std::wstring PineProperties::GetString(const std::wstring& key, const std::wstring& fallback) const {
    auto found = strings.find(key);
    return found == strings.end() ? fallback : found->second;
}

std::wstring PineProperties::GetString(const std::wstring& key) const {
    auto found = strings.find(key);
    if (found != strings.end())
        return found->second;
    KMiscTools::logMessage(
        "Pine::PineProperties::GetString :Warning: %s String Variable not found. {Default = ;}",
        NarrowString(key).c_str());
    return std::wstring();
}

// A stored empty list and a missing key both give an empty result; the log line or HasStringVector
// tells them apart.
PineProperties::StringVector PineProperties::GetStringVector(const std::wstring& key) const {
    auto found = stringVectors.find(key);
    if (found != stringVectors.end())
        return found->second;
    KMiscTools::logMessage(
        "Pine::PineProperties::GetStringVector :Warning: %s String Vector not found. Default = {}",
        NarrowString(key).c_str());
    return StringVector();
}

void PineProperties::SetBoolean(const std::wstring& key, bool value) {
    // operator[] adds a missing key or overwrites the old value, so the last write wins.
    booleans[key] = value;
}
void PineProperties::SetInteger(const std::wstring& key, int value) {
    integers[key] = value;
}
void PineProperties::SetDouble(const std::wstring& key, double value) {
    doubles[key] = value;
}
void PineProperties::SetString(const std::wstring& key, const std::wstring& value) {
    strings[key] = value;
}
void PineProperties::SetStringVector(const std::wstring& key, const StringVector& value) {
    // Replaces the whole list; nothing is appended to an earlier one.
    stringVectors[key] = value;
}

// The map objects themselves remain, so references from the accessors stay usable and see empty
// maps, but iterators into them become invalid.
void PineProperties::Clear() {
    stringVectors.clear();
    booleans.clear();
    strings.clear();
    integers.clear();
    doubles.clear();
}

} // namespace Pine
