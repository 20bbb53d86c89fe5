#pragma once

#include "engine/graphics/KBatchD3DBase.h"
#include "engine/window/KD3D8Traits.h"

extern template class KBatchD3DBase<KD3D8Traits>;

// The sprite batch of the Direct3D 8 renderer.
class KBatchD3D : public KBatchD3DBase<KD3D8Traits> {};
