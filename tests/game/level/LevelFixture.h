#pragma once

#include "framework/util/FatalError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// A data tree of its own: the test writes level, templates and tutorial files under res/ of a
// fresh folder, which becomes the working folder the resource layer reads relative paths from.
// Fatal errors are recorded instead of ending the program.
class LevelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        std::filesystem::create_directories(std::filesystem::path(dir.path()) / "res/xml/levels");
        std::filesystem::current_path(dir.path());
        previousHandler =
            Pine::SetFatalErrorHandler([this](const std::string& text) { fatals.push_back(text); });
    }
    void TearDown() override {
        Pine::SetFatalErrorHandler(previousHandler);
        std::filesystem::current_path(previousFolder);
    }

    void Write(const std::string& relative, const std::string& text) {
        testsupport::writeFile(dir.file(relative), text);
    }
    void Remove(const std::string& relative) { std::filesystem::remove(dir.file(relative)); }
    // A level file "res/xml/levels/<name>.xml" whose root holds the body.
    void WriteLevel(const std::string& name, const std::string& body) {
        Write("res/xml/levels/" + name + ".xml", "<?xml version=\"1.0\"?>\n<root>" + body + "</root>");
    }
    // The templates file: the body goes inside its root.
    void WriteTemplates(const std::string& body) {
        Write("res/xml/levels/templates.xml", "<?xml version=\"1.0\"?>\n<root>" + body + "</root>");
    }
    void WriteTutorial(const std::string& body) {
        Write("res/xml/tutorial.xml", "<?xml version=\"1.0\"?>\n<tutorials>" + body + "</tutorials>");
    }

    testsupport::TempDir dir;
    std::vector<std::string> fatals;

  private:
    std::filesystem::path previousFolder;
    Pine::FatalErrorHandler previousHandler;
};
