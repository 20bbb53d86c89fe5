/*
 * Turns fatal signals into a CrashReport, hands it to one registered callback and ends the
 * process. setCrashCallback installs the handler and keeps the earlier actions, so that clearing
 * the callback can put them back. Each further thread that wants its own alternate stack must call
 * prepareThreadForCrashes itself. The handler fills in the code and addresses before it collects
 * the call chain, because the chain is trimmed by looking for the instruction address.
 */
#include "platform/system/Crash.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
// Matched index by index with kSignals, both when the handlers go in and when they come out.
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
// Kept per thread, so a second fault in a reporting thread is recognised while another thread can
// still report its own crash.
thread_local bool t_inHandler = false;

// Frees the thread's alternate stack when the thread ends. A crash report ends the process with
// exit() from the crash handler, which runs this on the alternate stack itself: then the stack
// is still in use and stays.
struct AltStack {
    void* memory = nullptr;
    ~AltStack() {
        if (!memory)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK))
            return;
        // The kernel has to let go of the memory before it is freed, or a later signal could run
        // on it.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        free(memory);
    }
};
thread_local AltStack t_altStack;

uintptr_t instructionPointer(void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

void collectFrames(CrashReport& report) {
    // The unwinder steps through the signal frame, so the faulting instruction appears in the
    // chain; everything before it is this handler.
    void* raw[kMaxCrashFrames + 32];
    // The 32 extra slots leave room for the handler's own frames, which are dropped below.
    int count = backtrace(raw, int(sizeof(raw) / sizeof(raw[0])));
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (uintptr_t(raw[i]) == report.instructionAddress)
            first = i;
    int out = 0;
    // Without a match the known address is put in front by hand and the chain follows from the
    // third raw frame; with two frames or fewer nothing more is copied.
    if (first < 0) {
        if (report.instructionAddress)
            report.frames[out++] = report.instructionAddress;
        first = count < 2 ? count : 2; // this function and the handler
    }
    for (int i = first; i < count && out < kMaxCrashFrames; ++i)
        report.frames[out++] = uintptr_t(raw[i]);
    report.frameCount = out;
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
    if (t_inHandler)
        _exit(128 + signal); // crashed while reporting a crash
    t_inHandler = true;
    CrashReport report;
    report.signal = signal;
    report.code = crashCodeFor(signal, info ? info->si_code : 0);
    // For an abort, siginfo_t carries the sender's ids where a memory fault has its address, so
    // faultAddress stays 0.
    if (info && signal != SIGABRT)
        report.faultAddress = uintptr_t(info->si_addr);
    report.instructionAddress = instructionPointer(context);
    collectFrames(report);
    if (CrashCallback callback = g_callback.load())
        callback(report);
    _exit(128 + signal);
}

} // namespace

// A signal code without a case of its own falls back to the general code of its signal, so
// FPE_FLTINV ends in the inner default. A signal outside the five gives 0.
uint32_t crashCodeFor(int signal, int signalCode) {
    switch (signal) {
    case SIGSEGV:
        return crashcode::AccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? crashcode::DatatypeMisalignment : crashcode::InPageError;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? crashcode::PrivilegedInstruction
                                                                    : crashcode::IllegalInstruction;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return crashcode::IntegerDivideByZero;
        case FPE_INTOVF:
            return crashcode::IntegerOverflow;
        case FPE_FLTDIV:
            return crashcode::FloatDivideByZero;
        case FPE_FLTOVF:
            return crashcode::FloatOverflow;
        case FPE_FLTUND:
            return crashcode::FloatUnderflow;
        case FPE_FLTRES:
            return crashcode::FloatInexactResult;
        case FPE_FLTSUB:
            return crashcode::ArrayBoundsExceeded;
        default:
            return crashcode::FloatInvalidOperation;
        }
    case SIGABRT:
        return crashcode::FatalAppExit;
    default:
        return 0;
    }
}

void prepareThreadForCrashes() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return; // already has one (the sanitizers give their threads one)
    if (t_altStack.memory)
        return;
    void* memory = malloc(kAltStackSize);
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        free(memory);
        return;
    }
    // Recorded only once the stack is in force, so the destructor has nothing to undo after a
    // failure.
    t_altStack.memory = memory;
}

void setCrashCallback(CrashCallback callback) {
    // Stored before the handlers go in, so that the first crash they catch already finds it.
    // Swapping one callback for another changes only this pointer.
    g_callback.store(callback);
    if (callback && !g_installed) {
        // The first backtrace loads the unwinder; do it now rather than inside a crash.
        void* warmUp[2];
        backtrace(warmUp, 2);
        prepareThreadForCrashes();
        struct sigaction action {};
        action.sa_sigaction = onCrashSignal;
        // After a stack overflow the normal stack has no room for the handler's frame, hence
        // SA_ONSTACK.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // The empty mask lets a different crash signal arrive during a report, where t_inHandler
        // then ends the process.
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &action, &g_previous[i]);
        g_installed = true;
    } else if (!callback && g_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &g_previous[i], nullptr);
        g_installed = false;
    }
}

void moduleFileName(uintptr_t address, char* out, size_t size) {
    if (!out || size == 0)
        return;
    Dl_info info{};
    const char* name = "????";
    if (address && dladdr(reinterpret_cast<void*>(address), &info) && info.dli_fname && *info.dli_fname) {
        name = info.dli_fname;
        if (const char* slash = strrchr(name, '/'))
            name = slash + 1;
    }
    // A long name is cut to leave room for the terminator: "libm.so" with size 4 becomes "lib".
    size_t length = strlen(name);
    if (length >= size)
        length = size - 1;
    memcpy(out, name, length);
    out[length] = 0;
}

} // namespace platform
