#include "platform/system/Module.h"

#ifndef _WIN32
#include "platform/direct3d/Direct3D9.h"
#endif

#ifdef _WIN32
#include "platform/system/win32/WideText.h"
#include <windows.h>
#endif

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

struct Module {
    std::string name;
    ModuleExports exports;
#ifdef _WIN32
    HMODULE system = nullptr; // a module of the system's, loaded by name
#endif
};

namespace {

std::string lowerCase(const std::string& text) {
    std::string result(text);
    for (char& c : result)
        c = char(tolower((unsigned char)c));
    return result;
}

struct Registry {
    std::mutex lock;
    // Entries are never removed, so a loaded module stays valid for the life of the process.
    std::map<std::string, std::unique_ptr<Module>> modules;
};

Registry& registry() {
    static Registry* instance = new Registry(); // registrations may come from any static initialiser
    return *instance;
}

bool isDisabled(const std::string& lowerName) {
    const char* list = getenv("KELVARA_DISABLE_MODULES");
    if (!list)
        return false;
    std::string names = lowerCase(list);
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        std::string item = names.substr(start, end - start);
        size_t first = item.find_first_not_of(" \t");
        size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos && item.substr(first, last - first + 1) == lowerName)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

void registerModule(const std::string& name, const ModuleExports& exports) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    std::string key = lowerCase(name);
    auto& slot = reg.modules[key];
    if (!slot)
        slot = std::make_unique<Module>();
    slot->name = name;
    slot->exports = exports;
}

Module* loadModule(const char* name) {
    if (!name)
        return nullptr;
#ifndef _WIN32
    // The stand-ins built into the program are there before anything is looked up. Windows has
    // the real modules.
    static std::once_flag builtIn;
    std::call_once(builtIn, registerDirect3DModules);
#endif
    std::string key = lowerCase(name);
    if (isDisabled(key))
        return nullptr;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto found = reg.modules.find(key);
    if (found != reg.modules.end())
        return found->second.get();
#ifdef _WIN32
    // Every other module is the system's own. Only plain names are taken: the search then starts
    // in the system's folder, never in one an outsider can write to (such as the working folder).
    if (key.find_first_of("/\\:") != std::string::npos)
        return nullptr;
    HMODULE system = LoadLibraryExW(widen(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!system)
        return nullptr;
    auto* module = new Module();
    module->name = name;
    module->system = system;
    return module;
#else
    return nullptr;
#endif
}

ModuleProc getModuleProc(Module* module, const char* procName) {
    if (!module || !procName)
        return nullptr;
#ifdef _WIN32
    if (module->system)
        return reinterpret_cast<ModuleProc>(GetProcAddress(module->system, procName));
#endif
    std::lock_guard<std::mutex> guard(registry().lock);
    for (const auto& [exportName, proc] : module->exports)
        if (exportName == procName)
            return proc;
    return nullptr;
}

void freeModule(Module* module) {
    // Stand-ins live in the program itself: nothing to unload.
#ifdef _WIN32
    if (module && module->system) {
        FreeLibrary(module->system);
        delete module;
    }
#else
    (void)module;
#endif
}

} // namespace platform
