#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kMaxCrashFrames = 40;

// The exception codes the crash signals are reported as (the Windows values, so that a report
// reads the same on every system).
namespace crashcode {
constexpr uint32_t AccessViolation = 0xC0000005;
constexpr uint32_t InPageError = 0xC0000006;
constexpr uint32_t DatatypeMisalignment = 0x80000002;
constexpr uint32_t IllegalInstruction = 0xC000001D;
constexpr uint32_t PrivilegedInstruction = 0xC0000096;
constexpr uint32_t ArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t FloatDenormalOperand = 0xC000008D;
constexpr uint32_t FloatDivideByZero = 0xC000008E;
constexpr uint32_t FloatInexactResult = 0xC000008F;
constexpr uint32_t FloatInvalidOperation = 0xC0000090;
constexpr uint32_t FloatOverflow = 0xC0000091;
constexpr uint32_t FloatUnderflow = 0xC0000093;
constexpr uint32_t IntegerDivideByZero = 0xC0000094;
constexpr uint32_t IntegerOverflow = 0xC0000095;
// An abort has no exception code of its own; it is reported as a fatal application exit. The
// Windows headers name a system call so by a macro: this name stays ours whatever came before.
#pragma push_macro("FatalAppExit")
#undef FatalAppExit
constexpr uint32_t FatalAppExit = 0x40000015;
#pragma pop_macro("FatalAppExit")
} // namespace crashcode

struct CrashReport {
    int signal = 0;
    uint32_t code = 0;
    uintptr_t faultAddress = 0;       // the address whose access failed (memory faults)
    uintptr_t instructionAddress = 0; // the faulting instruction
    int frameCount = 0;
    uintptr_t frames[kMaxCrashFrames] = {}; // call chain, the faulting instruction first
};

// Called on the crashing thread, on its alternate signal stack, and expected to end the
// process; when it returns the process ends with status 128 + signal. Later crashes of other
// threads reach it too: it serialises them itself.
using CrashCallback = void (*)(const CrashReport& report);

// Catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; none puts back the handlers that were
// there before. Also prepares the calling thread (see below).
void setCrashCallback(CrashCallback callback);

// Gives the calling thread an alternate signal stack (unless it has one), so that a stack
// overflow on it can still be reported. Released when the thread ends.
void prepareThreadForCrashes();

// File-name part of the module holding the code address ("????" when there is none).
void moduleFileName(uintptr_t address, char* out, size_t size);

// The exception code a signal is reported as.
uint32_t crashCodeFor(int signal, int signalCode);

} // namespace platform
