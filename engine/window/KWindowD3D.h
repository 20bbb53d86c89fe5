#pragma once

#include "engine/window/KD3D8Traits.h"
#include "engine/window/KWindowD3DBase.h"

extern template class KWindowD3DBase<KD3D8Traits>;

// The game window on Direct3D 8 (renderer kind 0), tried when Direct3D 9 cannot start. Log lines
// begin with "D3D8: ".
class KWindowD3D : public KWindowD3DBase<KD3D8Traits> {
  public:
    explicit KWindowD3D(bool wantDepthBuffer = false) : KWindowD3DBase<KD3D8Traits>(wantDepthBuffer) {}
};
