#pragma once

namespace Pine {

class BaseUnit;

// Told by a transfer mover when one of its steps has ended for a worker.
class ITransfererListener {
  public:
    virtual ~ITransfererListener() = default;
    virtual void OnTransferFinished(BaseUnit* worker) = 0;
};

} // namespace Pine
