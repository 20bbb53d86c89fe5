#pragma once

#include "engine/graphics/KPixelShaderD3DBase.h"
#include "engine/window/KD3D8Traits.h"

extern template class KPixelShaderD3DBase<KD3D8Traits>;

// The pixel shader of the Direct3D 8 renderer.
class KPixelShaderD3D : public KPixelShaderD3DBase<KD3D8Traits> {};
