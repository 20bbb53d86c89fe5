#include "framework/util/FatalError.h"

#include "engine/system/KMiscTools.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// The handler is program-wide, so each case runs in its own process.
TEST(FatalError, AnInstalledHandlerHearsTheTextAndTheDefaultShowsItAndStops) {
    testsupport::TempDir dir;
    const std::string log = dir.file("log.txt");
    auto result = testsupport::runInChild([&] {
        KMiscTools::enableLog(log.c_str(), "test", "1", false);
        std::vector<std::string> heard;
        Pine::FatalErrorHandler first = [&](const std::string& text) { heard.push_back("first " + text); };
        if (Pine::SetFatalErrorHandler(first))
            return 2; // none was installed yet
        Pine::ShowFatalErrorAndStop("one");
        Pine::FatalErrorHandler replaced =
            Pine::SetFatalErrorHandler([&](const std::string& text) { heard.push_back("second " + text); });
        if (!replaced)
            return 3;
        Pine::ShowFatalErrorAndStop("two");
        replaced("three"); // what was handed back is the first handler itself
        if (heard != std::vector<std::string>{"first one", "second two", "first three"})
            return 4;
        Pine::SetFatalErrorHandler({}); // back to the default, which never returns
        Pine::ShowFatalErrorAndStop("Control style 'x' was not found");
        return 0;
    });
    // Ended with a failure status, not by a signal: no crash report, no exit-time destructors.
    EXPECT_TRUE(result.exited) << result.signal << " " << result.output;
    EXPECT_EQ(result.exitCode, Pine::kFatalErrorExitStatus) << result.output;
    EXPECT_NE(result.output.find("FATAL ERROR: Control style 'x' was not found"), std::string::npos)
        << result.output;
    const std::string written = testsupport::readFile(log);
    EXPECT_NE(written.find("FATAL ERROR"), std::string::npos) << written;
    EXPECT_NE(written.find("Control style 'x' was not found"), std::string::npos) << written;
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(written.substr(written.size() - 8), "End log\n") << "the log is closed on the way out";
}

} // namespace
