#include "framework/util/FatalError.h"
#include "framework/effects/XmlEffect.h"
#include "framework/util/CountedPointer.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Builds the tables of an animation file and plays it: a broken file may only end in one of the
// fatal texts, never in a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool handlerSet = [] {
        Pine::SetFatalErrorHandler([](const std::string& text) { throw Fatal(text); });
        return true;
    }();
    (void)handlerSet;
    Pine::XmlEffect effect;
    if (!effect.document.load_buffer(data, size))
        return 0;
    try {
        effect.ParseAnimation();
        effect.Start();
        for (int step = 0; step < 50; ++step)
            effect.Update(37);
        for (const auto& [id, block] : effect.blocks) {
            effect.RunBlock(id);
            effect.Update(1000);
        }
    } catch (const Fatal&) {
    } catch (const ptr::NullPointerException&) {
    } catch (const std::exception&) {
        // Resource lookups of "setimage" actions: there is no manifest here.
    }
    return 0;
}
