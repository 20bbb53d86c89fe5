// Holds Wine's desktop open for the Windows tests, apart from every test's output (the Wine
// launcher starts it, with no output of its own, while the tests' virtual display is up):
//   kelvara-wine-desktop.exe READY_FILE
// The first program of a session that opens a window starts Wine's desktop process, which keeps
// that program's standard error open; the desktop ends only a second after the last program on it
// has ended, so while tests run side by side it would hold the first one's output, and ctest would
// wait for it long after the test passed. Started from here, the desktop holds nothing of a test,
// and as long as this program stays on it (until the server is stopped) it never ends between two
// tests, to be started again by one of them.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kelvara-wine-desktop.exe READY_FILE\n");
        return 2;
    }
    // Returns once the desktop is up, whoever started it.
    if (GetDesktopWindow() == nullptr)
    {
        std::fprintf(stderr, "no desktop window\n");
        return 1;
    }
    HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
