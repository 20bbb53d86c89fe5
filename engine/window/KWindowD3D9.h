#pragma once

#include "engine/window/KD3D9Traits.h"
#include "engine/window/KWindowD3DBase.h"

extern template class KWindowD3DBase<KD3D9Traits>;

// The game window on Direct3D 9 (renderer kind 3). Log lines begin with "D3D9: ".
class KWindowD3D9 : public KWindowD3DBase<KD3D9Traits> {
  public:
    explicit KWindowD3D9(bool wantDepthBuffer = false) : KWindowD3DBase<KD3D9Traits>(wantDepthBuffer) {}
};
