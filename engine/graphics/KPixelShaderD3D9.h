#pragma once

#include "engine/graphics/KPixelShaderD3DBase.h"
#include "engine/window/KD3D9Traits.h"

extern template class KPixelShaderD3DBase<KD3D9Traits>;

// The pixel shader of the Direct3D 9 renderer.
class KPixelShaderD3D9 : public KPixelShaderD3DBase<KD3D9Traits> {};
