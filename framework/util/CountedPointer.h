#pragma once

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ptr {

namespace detail {
// The deleter remembers the type the object was adopted as, so the last owner deletes it
// correctly even when it holds the object through a base class.
struct CountBlock {
    template <typename U>
    explicit CountBlock(U* adopted) : destroy([](void* p) { delete static_cast<U*>(p); }), target(adopted) {}
    std::atomic<long> uses{1};
    void (*destroy)(void*);
    void* target;
};
} // namespace detail

class NullPointerException : public std::runtime_error {
  public:
    NullPointerException()
        : std::runtime_error("[Pointer Exception] Attempted to dereference null pointer") {}
};

// Shared ownership with the use count in its own allocation, so a plain pointer can be adopted
// and pointers to a base and a derived class share one count.
template <typename T> class CountedPointer {
  public:
    CountedPointer() = default;
    CountedPointer(std::nullptr_t) {}
    explicit CountedPointer(T* object)
        : object(object), count(object ? new detail::CountBlock(object) : nullptr) {}

    CountedPointer(const CountedPointer& other) : object(other.object), count(other.count) { retain(); }
    CountedPointer(CountedPointer&& other) noexcept : object(other.object), count(other.count) {
        other.object = nullptr;
        other.count = nullptr;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CountedPointer(const CountedPointer<U>& other) : object(other.object), count(other.count) {
        retain();
    }

    ~CountedPointer() { release(); }

    CountedPointer& operator=(const CountedPointer& other) {
        CountedPointer copy(other);
        swap(copy);
        return *this;
    }
    CountedPointer& operator=(CountedPointer&& other) noexcept {
        CountedPointer moved(std::move(other));
        swap(moved);
        return *this;
    }
    CountedPointer& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        release();
        object = nullptr;
        count = nullptr;
    }
    void reset(T* replacement) { CountedPointer(replacement).swap(*this); }

    void swap(CountedPointer& other) noexcept {
        std::swap(object, other.object);
        std::swap(count, other.count);
    }

    T* get() const { return object; }
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    explicit operator bool() const { return object != nullptr; }
    bool isNull() const { return object == nullptr; }
    long useCount() const { return count ? count->uses.load(std::memory_order_acquire) : 0; }

    // A counted pointer of another type to the same object, sharing the count; empty when the
    // object is not a U.
    template <typename U> CountedPointer<U> dynamicCast() const {
        U* target = dynamic_cast<U*>(object);
        if (!target)
            return CountedPointer<U>();
        return CountedPointer<U>(target, count);
    }
    template <typename U> CountedPointer<U> staticCast() const {
        return CountedPointer<U>(static_cast<U*>(object), count);
    }

    template <typename U> bool operator==(const CountedPointer<U>& other) const {
        return object == other.get();
    }
    bool operator==(std::nullptr_t) const { return object == nullptr; }

  private:
    template <typename U> friend class CountedPointer;

    CountedPointer(T* object, detail::CountBlock* count) : object(object), count(count) { retain(); }

    T* checked() const {
        if (!object)
            throw NullPointerException();
        return object;
    }
    void retain() {
        if (count)
            count->uses.fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (count && count->uses.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            count->destroy(count->target);
            delete count;
        }
    }

    T* object = nullptr;
    detail::CountBlock* count = nullptr;
};

} // namespace ptr
