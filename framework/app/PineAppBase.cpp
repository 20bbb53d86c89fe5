#include "framework/app/PineAppBase.h"

#include "engine/system/KMiscTools.h"
#include "framework/widgets/Widget.h"

#include "framework/util/GlobalConstants.h"
#include "framework/util/Utils.h"
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "framework/xml/PinePropertiesWriter.h"

#include <algorithm>

Pine::PineAppBase* gApp = nullptr;

namespace Pine {

PineAppBase::PineAppBase() : globalValues(new GlobalValues()) {
    gApp = this;
    SetProfileFolderName(kProductTitle);
}

PineAppBase::~PineAppBase() {
    FlushDeferredDeletes();
    delete settings;
    delete stringTable;
    delete globalValues;
    if (gApp == this)
        gApp = nullptr;
}

bool PineAppBase::HasFocus() {
    return true;
}

void PineAppBase::ReadCommandLineSwitches(const std::string& commandLine) {
    size_t position = 0;
    while ((position = commandLine.find('-', position)) != std::string::npos) {
        size_t end = commandLine.find_first_of(" \t", position);
        std::string name =
            commandLine.substr(position, end == std::string::npos ? std::string::npos : end - position);
        switches.push_back(name);
        if (name == "-opengl")
            forceOpenGL = true;
        else if (name == "-rus")
            russianTexts = true;
        if (end == std::string::npos)
            break;
        position = end;
    }
}

int32_t PineAppBase::GetAppTime() {
    constexpr int32_t kMaxStep = 250;
    int32_t raw = KMiscTools::getMilliseconds();
    if (lastClockReading == 0) {
        lastClockReading = raw;
        return appTime;
    }
    int32_t diff = raw - lastClockReading;
    if (diff < 0) {
        appTime += averageStep < kMaxStep ? averageStep : kMaxStep;
    } else if (diff > kMaxStep) {
        appTime += kMaxStep;
    } else if (diff > 0) {
        averageStep = int32_t((uint32_t(averageStep) * stepSamples + uint32_t(diff)) / (stepSamples + 1));
        stepSamples += 1;
        if (stepSamples > 5000)
            stepSamples = 1000;
        appTime += diff;
    }
    lastClockReading = raw;
    return appTime;
}

void PineAppBase::DeferDelete(Widget* widget) {
    if (std::find(deferredDeletions.begin(), deferredDeletions.end(), widget) == deferredDeletions.end())
        deferredDeletions.push_back(widget);
}

void PineAppBase::SetCursorKind(int kind) {
    if (kind >= 0 && kind <= 12)
        cursorKind = kind;
}

int PineAppBase::GetCursorKind() {
    return cursorKind;
}

void PineAppBase::FlushDeferredDeletes() {
    std::vector<Widget*> pending;
    pending.swap(deferredDeletions);
    for (Widget* widget : pending)
        delete widget;
}

void PineAppBase::SetMusicVolume(int volume) {
    bool changed = volume != musicVolume;
    musicVolume = volume;
    if (changed && settings)
        WriteSettings();
}

void PineAppBase::SetSfxVolume(int volume) {
    bool changed = volume != sfxVolume;
    sfxVolume = volume;
    if (changed && settings)
        WriteSettings();
}

void PineAppBase::Mute(bool automatic) {
    ++muteCount;
    if (automatic)
        ++automaticMuteCount;
    else if (settings)
        WriteSettings();
}

void PineAppBase::Unmute(bool automatic) {
    if (muteCount <= 0)
        return;
    --muteCount;
    if (automatic)
        --automaticMuteCount;
    else if (settings)
        WriteSettings();
}

std::wstring PineAppBase::GetUserSettingsPath() {
    return GetUserDataFolder() + L"settings.xml";
}

void PineAppBase::ReadSettings() {
    if (!settings)
        settings = new PineProperties();
    PinePropertiesParser parser(settings);
    parser.ParsePropertiesFile(kSettingsFile);
    parser.ParsePropertiesFile(GetUserSettingsPath());

    if (settings->HasBoolean(L"IsWindowed"))
        windowed = settings->GetBoolean(L"IsWindowed");
    if (settings->HasInteger(L"MusicVolume"))
        musicVolume = settings->GetInteger(L"MusicVolume");
    if (settings->HasInteger(L"SfxVolume"))
        sfxVolume = settings->GetInteger(L"SfxVolume");
    if (settings->HasBoolean(L"Muted"))
        muteCount = settings->GetBoolean(L"Muted") ? 1 : 0;
    if (settings->HasBoolean(L"WaitForVSync"))
        waitForVSync = settings->GetBoolean(L"WaitForVSync");
}

bool PineAppBase::SaveSettingsStore() {
    PinePropertiesWriter writer(settings);
    std::wstring path = GetUserSettingsPath();
    if (writer.WriteXML(path))
        return true;
    KMiscTools::logMessage("Pine::PineAppBase::WriteSettings : ERROR : cannot write \"%s\"",
                           NarrowString(path).c_str());
    return false;
}

bool PineAppBase::WriteSettings() {
    if (!settings)
        return false;
    settings->SetBoolean(L"IsWindowed", windowed);
    settings->SetInteger(L"MusicVolume", musicVolume);
    settings->SetInteger(L"SfxVolume", sfxVolume);
    settings->SetBoolean(L"Muted", muteCount - automaticMuteCount > 0);
    settings->SetBoolean(L"WaitForVSync", GetWaitForVSync());
    return SaveSettingsStore();
}

bool PineAppBase::ReadStringVectorSetting(const std::wstring& key, std::vector<std::wstring>* value) const {
    if (!settings || !value || !settings->HasStringVector(key))
        return false;
    *value = settings->GetStringVector(key);
    return true;
}

bool PineAppBase::ReadStringSetting(const std::wstring& key, std::wstring* value) const {
    if (!settings || !value || !settings->HasString(key))
        return false;
    *value = settings->GetString(key);
    return true;
}

bool PineAppBase::ReadIntSetting(const std::wstring& key, int* value) const {
    if (!settings || !value || !settings->HasInteger(key))
        return false;
    *value = settings->GetInteger(key);
    return true;
}

bool PineAppBase::ReadBoolSetting(const std::wstring& key, bool* value) const {
    if (!settings || !value || !settings->HasBoolean(key))
        return false;
    *value = settings->GetBoolean(key);
    return true;
}

bool PineAppBase::WriteStringSetting(const std::wstring& key, const std::wstring& value, bool save) {
    if (!settings)
        return false;
    settings->SetString(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::WriteIntSetting(const std::wstring& key, int value, bool save) {
    if (!settings)
        return false;
    settings->SetInteger(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::WriteBoolSetting(const std::wstring& key, bool value, bool save) {
    if (!settings)
        return false;
    settings->SetBoolean(key, value);
    return !save || SaveSettingsStore();
}

bool PineAppBase::LoadStringTable() {
    if (!stringTable)
        stringTable = new PineProperties();
    PinePropertiesParser parser(stringTable);
    return parser.ParsePropertiesFile(russianTexts ? L"res/xml/string_rus.xml" : kStringTableFile);
}

} // namespace Pine

std::wstring GetStringByWideName(const std::wstring& id) {
    Pine::PineProperties* table = gApp ? gApp->GetStringTable() : nullptr;
    if (!table)
        return std::wstring();
    std::wstring value = table->GetString(id);
    if (!value.empty() && value.front() == L'"' && value.back() == L'"')
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::wstring();
    return value;
}

std::wstring GetStringByName(const std::string& id) {
    return GetStringByWideName(WidenString(id));
}
