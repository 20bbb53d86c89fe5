#pragma once

#include "engine/resource/KResource.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/FatalError.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dialogstest {

// An image that only knows its cel size.
class CelImage : public Pine::PineImage {
  public:
    CelImage(int celWidth, int celHeight) : celWidth(celWidth), celHeight(celHeight) {}
    int GetCelWidth() const override { return celWidth; }
    int GetCelHeight() const override { return celHeight; }

  private:
    int celWidth;
    int celHeight;
};

// Writes dialogs files into a folder of its own, loads them, and collects the fatal messages
// instead of ending the process.
class DialogsFileFixture : public ::testing::Test {
  protected:
    DialogsFileFixture() {
        KResource::setUserFolder(folder.path().c_str());
        previousHandler =
            Pine::SetFatalErrorHandler([this](const std::string& text) { fatals.push_back(text); });
    }
    ~DialogsFileFixture() override { Pine::SetFatalErrorHandler(previousHandler); }

    Pine::XmlDialogManager& Load(const std::string& content) {
        const std::string path = folder.file("dialogs" + std::to_string(++loads) + ".xml");
        testsupport::writeFile(path, content);
        manager.reset();
        manager = std::make_unique<Pine::XmlDialogManager>(nullptr, path);
        return *manager;
    }

    testsupport::TempDir folder;
    std::vector<std::string> fatals;
    std::unique_ptr<Pine::XmlDialogManager> manager;

  private:
    Pine::FatalErrorHandler previousHandler;
    int loads = 0;
};

} // namespace dialogstest
