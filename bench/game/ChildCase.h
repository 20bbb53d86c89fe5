#pragma once

// A benchmark case run in a child process of its own, so that the real program starts up afresh
// every time and what one case leaves behind (memory, singletons, the random sequence) never
// reaches the next. The child gets a fresh temporary folder as its home; its output goes to a file
// there, and its figures come back as the bytes of a plain struct in another file. A case that
// ends without its figures brings back the end of its output as the error.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

namespace benchchild {

// Keeps the first error of a case; the figures carry it in their `error` text.
template <class Figures> void Fail(Figures& figures, const std::string& text) {
    if (!figures.error[0])
        std::snprintf(figures.error, sizeof figures.error, "%s", text.c_str());
}

template <class Figures> void WriteFigures(const std::string& file, const Figures& figures) {
    static_assert(std::is_trivially_copyable_v<Figures>);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&figures), sizeof figures);
}

// Runs `child(home, figuresFile)` in a forked process whose output goes to a file in `home`. The
// child writes its figures to `figuresFile` (WriteFigures), or starts a program that does; the
// process ends once `child` returns. `what` names the case in errors.
template <class Figures, class Child> Figures RunInChild(const std::string& what, Child child) {
    Figures figures{};
    char folder[] = "/tmp/kelvara-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        Fail(figures, "no temporary folder");
        return figures;
    }
    const std::string home = folder, result = home + "/figures", output = home + "/output.txt";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
            close(log);
        }
        child(home, result);
        std::fflush(nullptr);
        // The program's own shutdown has run; nothing the figures need is left.
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        Fail(figures, "no child process");
    } else {
        std::ifstream in(result, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(&figures), sizeof figures)) {
            std::ifstream log(output);
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            if (text.size() > 300)
                text = text.substr(text.size() - 300);
            Fail(figures,
                 (WIFSIGNALED(status) ? "the " + what + " died of signal " + std::to_string(WTERMSIG(status))
                                      : "the " + what + " ended without its figures") +
                     ": " + text);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return figures;
}

} // namespace benchchild
