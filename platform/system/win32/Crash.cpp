#include "platform/system/Crash.h"

#include <windows.h>
#undef FatalAppExit // the system call's name, not the exception code

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// What a thread keeps back for the report once its stack has overflowed.
constexpr ULONG kStackGuarantee = 64 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
void (*g_previousAbort)(int) = SIG_DFL;
bool g_installed = false;
thread_local bool t_inHandler = false;

// The signal an exception stands for, as the reports of other systems carry it.
int signalFor(DWORD code) {
    switch (code) {
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return SIGILL;
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
        return SIGFPE;
    default:
        return SIGSEGV;
    }
}

// Walks the call chain from a thread context with the unwind tables every x64 module carries,
// the faulting instruction first.
void collectFrames(CONTEXT context, CrashReport& report) {
    report.frameCount = 0;
    while (report.frameCount < kMaxCrashFrames && context.Rip) {
        report.frames[report.frameCount++] = uintptr_t(context.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (!function) {
            // A leaf function: its return address is on top of the stack.
            context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
            context.Rsp += 8;
        } else {
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData,
                             &establisher, nullptr);
        }
    }
}

[[noreturn]] void report(CrashReport& crash, const CONTEXT* context, UINT exitCode) {
    if (context)
        collectFrames(*context, crash);
    if (CrashCallback callback = g_callback.load())
        callback(crash);
    // Ended without the at-exit work: the process is in no state for it.
    TerminateProcess(GetCurrentProcess(), exitCode);
    ExitProcess(exitCode);
}

LONG WINAPI onException(EXCEPTION_POINTERS* pointers) {
    if (t_inHandler)
        TerminateProcess(GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    t_inHandler = true;
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    CrashReport crash;
    crash.code = uint32_t(record.ExceptionCode);
    crash.signal = signalFor(record.ExceptionCode);
    crash.instructionAddress = uintptr_t(record.ExceptionAddress);
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2)
        crash.faultAddress = uintptr_t(record.ExceptionInformation[1]);
    report(crash, pointers->ContextRecord, UINT(record.ExceptionCode));
}

// abort() raises the signal instead of an exception.
void onAbort(int) {
    if (t_inHandler)
        TerminateProcess(GetCurrentProcess(), 3);
    t_inHandler = true;
    CONTEXT context{};
    RtlCaptureContext(&context);
    CrashReport crash;
    crash.signal = SIGABRT;
    crash.code = crashcode::FatalAppExit;
    crash.instructionAddress = uintptr_t(context.Rip);
    report(crash, &context, 3);
}

} // namespace

uint32_t crashCodeFor(int signal, int) {
    switch (signal) {
    case SIGSEGV:
        return crashcode::AccessViolation;
    case SIGILL:
        return crashcode::IllegalInstruction;
    case SIGFPE:
        return crashcode::FloatInvalidOperation;
    case SIGABRT:
        return crashcode::FatalAppExit;
    default:
        return 0;
    }
}

void prepareThreadForCrashes() {
    ULONG size = kStackGuarantee;
    SetThreadStackGuarantee(&size);
}

void setCrashCallback(CrashCallback callback) {
    g_callback.store(callback);
    if (callback && !g_installed) {
        prepareThreadForCrashes();
        // No box asking what to do about a crashed program: the report is the answer.
        SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        g_previousFilter = SetUnhandledExceptionFilter(onException);
        g_previousAbort = signal(SIGABRT, onAbort);
        g_installed = true;
    } else if (!callback && g_installed) {
        SetUnhandledExceptionFilter(g_previousFilter);
        signal(SIGABRT, g_previousAbort);
        g_installed = false;
    }
}

void moduleFileName(uintptr_t address, char* out, size_t size) {
    if (!out || size == 0)
        return;
    char path[MAX_PATH] = "????";
    const char* name = path;
    HMODULE module = nullptr;
    if (address &&
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(address), &module) &&
        GetModuleFileNameA(module, path, sizeof(path)) > 0) {
        if (const char* slash = strrchr(path, '\\'))
            name = slash + 1;
        if (const char* slash = strrchr(name, '/'))
            name = slash + 1;
    } else {
        strcpy(path, "????");
    }
    size_t length = strlen(name);
    if (length >= size)
        length = size - 1;
    memmove(out, name, length);
    out[length] = 0;
}

} // namespace platform
