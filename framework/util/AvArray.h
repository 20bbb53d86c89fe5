#pragma once

#include "framework/util/RandomGenerator.h"

#include <cstddef>
#include <vector>

namespace Pine {

// The framework's array: a vector whose operations can be overridden.
template <typename T> class AvArray : public std::vector<T> {
  public:
    using Base = std::vector<T>;
    using Base::Base;

    virtual ~AvArray() = default;

    virtual void push_back(const T& value) { Base::push_back(value); }
    virtual void clear() { Base::clear(); }
    virtual std::size_t size() const { return Base::size(); }

    // Checked access: out of range throws std::out_of_range.
    virtual T& at(std::size_t index) { return Base::at(index); }
    virtual const T& at(std::size_t index) const { return Base::at(index); }

    // A uniformly chosen element, or fallback when the array is empty.
    virtual T GetRandom(const T& fallback) const {
        if (Base::empty())
            return fallback;
        return Base::operator[](std::size_t(RandomInt(0, int(Base::size()) - 1)));
    }

    // Replaces the contents by those of another array.
    virtual void CopyFrom(const AvArray& other) {
        if (&other != this)
            Base::operator=(other);
    }
};

} // namespace Pine
