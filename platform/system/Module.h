#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The program loads a few system modules by name at run time ("d3d9.dll", "imm32.dll", ...).
// On Linux they are built-in stand-ins that the areas providing them register under those names,
// each with its exported functions. On Windows a name with no stand-in is the system's own
// module, loaded from the system folder (the Direct3D stand-ins stay until the program draws
// through the system's own Direct3D). KELVARA_DISABLE_MODULES (a comma-separated list of names,
// read at every load) makes chosen loads fail. Names match without regard to case.
using ModuleProc = void (*)();
using ModuleExports = std::vector<std::pair<std::string, ModuleProc>>;

struct Module;

// Registers (or replaces) a stand-in; safe from static initialisers.
void registerModule(const std::string& name, const ModuleExports& exports);

// The module, or none when no stand-in has that name or it is disabled.
Module* loadModule(const char* name);
// The exported function, or none.
ModuleProc getModuleProc(Module* module, const char* procName);
void freeModule(Module* module);

} // namespace platform
