#pragma once

#include "engine/graphics/KGraphicD3DBase.h"
#include "engine/window/KD3D9Traits.h"

extern template class KGraphicD3DBase<KD3D9Traits>;

// The picture of the Direct3D 9 renderer (renderer kind 3).
class KGraphicD3D9 : public KGraphicD3DBase<KD3D9Traits> {};
