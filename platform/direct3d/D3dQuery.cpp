/*
 * Answers an event query by waiting: issue records the end mark, and getData then blocks in
 * glFinish if the context can be made current, so the first ask already gets its answer.
 */
#include "platform/direct3d/D3dQuery.h"

#include "platform/direct3d/D3dDevice.h"

#include <GL/gl.h>

#include <cstring>

namespace platform {

D3dQuery::D3dQuery(D3dDevice* owner, D3dQueryType queryType)
    : D3dResource(owner, D3dPool::Managed, 0), type(queryType) {}

D3dResult D3dQuery::issue(uint32_t flags) {
    if (flags & kD3dIssueEnd)
        issued = true;
    return kD3dOk;
}

D3dResult D3dQuery::getData(void* data, uint32_t size, uint32_t) {
    if (!issued)
        return kD3dErrInvalidCall;
    // Everything sent so far is finished once this returns.
    if (device->makeCurrent())
        glFinish();
    // A null or too small buffer is left alone, and the call still succeeds.
    if (data && size >= sizeof(int32_t)) {
        int32_t done = 1;
        std::memcpy(data, &done, sizeof(done));
    }
    return kD3dOk;
}

} // namespace platform
