/*
 * Keeps Direct3D pixel shaders usable across device resets. Every shader enters a static list when
 * constructed, and loadProgram copies the byte code before create makes the device object from it.
 * releaseAll drops the device objects but leaves the byte code, from which restoreAll makes them
 * again. The device is looked up through the current window at each call and is not stored.
 */
#include "engine/graphics/KPixelShaderD3DBase.h"

#include "engine/graphics/KPixelShaderD3D.h"
#include "engine/window/KD3D8Traits.h"
#include "engine/window/KWindowD3D.h"
#include "engine/graphics/KPixelShaderD3D9.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KD3D9Traits.h"
#include "engine/window/KWindowD3D9.h"
#include "platform/direct3d/D3dShaderCode.h"

using namespace platform;

// One list per Traits, so each renderer's releaseAll and restoreAll reach its own shaders only.
template <class Traits> KList<KPixelShaderD3DBase<Traits>> KPixelShaderD3DBase<Traits>::shaders;

template <class Traits> KPixelShaderD3DBase<Traits>::KPixelShaderD3DBase() {
    shaders.append(this);
}

template <class Traits> KPixelShaderD3DBase<Traits>::~KPixelShaderD3DBase() {
    release();
    shaders.remove(this);
}

template <class Traits> bool KPixelShaderD3DBase<Traits>::loadProgram(const void* program) {
    release();
    // After a size of 0 the shader stays without byte code, and restoreAll passes over it.
    byteCode.clear();
    // Byte code has no terminator of its own (zero bytes are common in it): the device reads it
    // up to its end token, and so does the copy kept for a device reset.
    uint32_t size = d3dPixelShaderSize(program);
    if (size == 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(program);
    byteCode.assign(bytes, bytes + size);
    // A failure here keeps the byte code, so restoreAll tries again.
    return create();
}

template <class Traits> bool KPixelShaderD3DBase<Traits>::create() {
    auto* window = KWindowD3DBase<Traits>::getCurrent();
    if (byteCode.empty() || !window || !window->getDevice())
        return false;
    D3dResult result =
        Traits::createShader(window->getDevice(), byteCode.data(), uint32_t(byteCode.size()), &handle);
    if (d3dFailed(result)) {
        // An empty handle tells release that there is nothing to delete and restoreAll that the
        // object is still to be made.
        handle = Handle{};
        KMiscTools::logMessage("%sCreatePixelShader returned 0x%X, ERROR", Traits::kPrefix, uint32_t(result));
        return false;
    }
    return true;
}

template <class Traits> void KPixelShaderD3DBase<Traits>::release() {
    if (!handle)
        return;
    auto* window = KWindowD3DBase<Traits>::getCurrent();
    Traits::deleteShader(window ? window->getDevice() : nullptr, handle);
    handle = Handle{};
}

template <class Traits> void KPixelShaderD3DBase<Traits>::setConstant(int32_t index, const float values[4]) {
    auto* window = KWindowD3DBase<Traits>::getCurrent();
    // The values go straight to the device and are not kept here, so restoreAll does not set them
    // again.
    if (window && window->getDevice() && values)
        Traits::setShaderConstant(window->getDevice(), index, values);
}

template <class Traits> void KPixelShaderD3DBase<Traits>::releaseAll() {
    for (KPixelShaderD3DBase* shader = shaders.head(); shader;
         shader = KList<KPixelShaderD3DBase>::next(shader))
        shader->release();
}

template <class Traits> void KPixelShaderD3DBase<Traits>::restoreAll() {
    for (KPixelShaderD3DBase* shader = shaders.head(); shader;
         shader = KList<KPixelShaderD3DBase>::next(shader))
        if (shader->hasByteCode() && !shader->handle)
            shader->create();
}

// The member bodies are visible only in this source, so both variants are instantiated here for
// the extern template declarations in their headers.
template class KPixelShaderD3DBase<KD3D9Traits>;
template class KPixelShaderD3DBase<KD3D8Traits>;
