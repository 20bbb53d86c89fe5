#pragma once

#include "engine/graphics/KBatchD3DBase.h"
#include "engine/window/KD3D9Traits.h"

extern template class KBatchD3DBase<KD3D9Traits>;

// The sprite batch of the Direct3D 9 renderer.
class KBatchD3D9 : public KBatchD3DBase<KD3D9Traits> {};
