// The main of every test program of the Windows build: the test framework's own, except for how
// the program ends under Wine.
//
// Wine's server counts a process as ended as soon as its last thread has ended in ExitProcess,
// before the process's Unix side has run its own exit: the destructors of every Unix library the
// process loaded (the software OpenGL's compiler, the X11 and sound libraries) and the shader
// cache thread's join. If the Unix process is still there about half a second later, the server
// kills it. On a busy machine that exit now and then took longer, and a test that had passed ended
// by a kill signal for ctest. Under Wine the program therefore ends, once the C runtime's own end
// is done (the exit handlers, the static objects' destructors, the streams flushed), by
// terminating itself with the tests' result: its Unix side then leaves at once, without running
// anything the tests look at.

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <process.h>
#include <windows.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (testsupport::runningUnderWine()) {
        _cexit();
        TerminateProcess(GetCurrentProcess(), UINT(result));
    }
    return result;
}
