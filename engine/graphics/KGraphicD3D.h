#pragma once

#include "engine/graphics/KGraphicD3DBase.h"
#include "engine/window/KD3D8Traits.h"

extern template class KGraphicD3DBase<KD3D8Traits>;

// The picture of the Direct3D 8 renderer (renderer kind 0).
class KGraphicD3D : public KGraphicD3DBase<KD3D8Traits> {};
