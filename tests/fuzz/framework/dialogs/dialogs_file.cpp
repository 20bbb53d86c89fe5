/*
 * Writes the fuzz input to an .xml file, has XmlDialogManager read it and walks the controls of
 * each resulting dialog recursively. An empty fatal error handler is installed once, before the
 * first description is read. Inputs for which no file could be written are skipped.
 */
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/util/FatalError.h"
#include "tests/fuzz/framework/xml/FuzzInput.h"

#include <functional>

namespace {

// Reads everything a dialog or control would read of a description.
void Walk(const Pine::XmlControl& control) {
    const Pine::XmlStyle& style = *control.GetStyle();
    int x = 0, y = 0, w = 0, h = 0;
    style.CalcRect(nullptr, nullptr, x, y, w, h);
    // Each value goes through all the conversions whatever its key, so plain words reach the
    // number parsers too. The results are dropped.
    for (const auto& [key, attribute] : style.GetAttributes()) {
        attribute->AsInt();
        attribute->AsUInt();
        attribute->AsBool();
        attribute->AsFloat();
        style.GetAttributeString(key);
    }
    for (const auto& [key, attribute] : style.GetFonts())
        attribute->AsUInt();
    for (const auto& child : control.GetControls())
        Walk(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        Pine::SetFatalErrorHandler([](const std::string&) {});
        return true;
    }();
    (void)installed;
    std::string path = writeFuzzInput(data, size, ".xml");
    if (path.empty())
        return 0;
    Pine::XmlDialogManager dialogs(nullptr, path);
    for (const auto& [id, dialog] : dialogs.GetDialogs())
        Walk(*dialog);
    return 0;
}
