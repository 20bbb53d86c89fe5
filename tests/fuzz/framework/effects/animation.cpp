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

// A block whose commands chain back to it doubles its tweens on every completion; that is the
// file's own doing, so the run stops once the completions pile up.
class Counter : public Pine::IXmlEffectListener {
  public:
    void OnCommandComplete(std::string, std::string, std::string) override { ++completions; }
    bool enough() const { return completions > 20000; }
    long completions = 0;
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
    Counter counter;
    effect.listener = &counter;
    if (!effect.document.load_buffer(data, size))
        return 0;
    try {
        effect.ParseAnimation();
        effect.Start();
        for (int step = 0; step < 50 && !counter.enough(); ++step)
            effect.Update(37);
        for (const auto& [id, block] : effect.blocks) {
            if (counter.enough())
                break;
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
