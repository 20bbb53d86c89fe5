#include "framework/app/PineAppBase.h"

#include "engine/system/KMiscTools.h"
#include "framework/widgets/Widget.h"

#include <algorithm>

Pine::PineAppBase* gApp = nullptr;

namespace Pine {

PineAppBase::PineAppBase() {
    gApp = this;
}

PineAppBase::~PineAppBase() {
    FlushDeferredDeletes();
    if (gApp == this)
        gApp = nullptr;
}

int32_t PineAppBase::GetAppTime() {
    constexpr int32_t kMaxStep = 250;
    int32_t raw = KMiscTools::getMilliseconds();
    if (lastClockReading == 0) {
        lastClockReading = raw;
        return appTime;
    }
    int32_t diff = raw - lastClockReading;
    if (diff < 0) {
        appTime += averageStep < kMaxStep ? averageStep : kMaxStep;
    } else if (diff > kMaxStep) {
        appTime += kMaxStep;
    } else if (diff > 0) {
        averageStep = int32_t((uint32_t(averageStep) * stepSamples + uint32_t(diff)) / (stepSamples + 1));
        stepSamples += 1;
        if (stepSamples > 5000)
            stepSamples = 1000;
        appTime += diff;
    }
    lastClockReading = raw;
    return appTime;
}

void PineAppBase::DeferDelete(Widget* widget) {
    if (std::find(deferredDeletions.begin(), deferredDeletions.end(), widget) == deferredDeletions.end())
        deferredDeletions.push_back(widget);
}

void PineAppBase::SetCursorKind(int kind) {
    if (kind >= 0 && kind <= 12)
        cursorKind = kind;
}

int PineAppBase::GetCursorKind() {
    return cursorKind;
}

void PineAppBase::FlushDeferredDeletes() {
    std::vector<Widget*> pending;
    pending.swap(deferredDeletions);
    for (Widget* widget : pending)
        delete widget;
}

} // namespace Pine
