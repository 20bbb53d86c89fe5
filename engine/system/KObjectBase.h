#pragma once

// Root of every engine class: only a virtual destructor, so engine objects can be deleted
// through any base pointer.
class KObjectBase {
  public:
    KObjectBase() = default;
    KObjectBase(const KObjectBase&) = default;
    KObjectBase& operator=(const KObjectBase&) = default;
    virtual ~KObjectBase() = default;
};
