#pragma once

#include "engine/system/KSysLock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace Pine {

// One entry of a shared cache: the object, owned by the cache, and the number of live handles.
template <typename T> class SharedItem {
  public:
    SharedItem() = default;
    // The cache deletes the object, never the entry itself.
    virtual ~SharedItem() = default;
    SharedItem(const SharedItem&) = delete;
    SharedItem& operator=(const SharedItem&) = delete;

    T* object = nullptr;
    std::atomic<int32_t> count{0};
    // While a thread loads the object, other lookups of the entry wait for it.
    bool loading = false;
    std::thread::id loader;
};

// A counted handle on a cache entry, or on an object of its own, which it prefers. Entries are
// kept alive by their handles, so a purge never leaves a handle pointing at freed memory: a
// forced purge only empties the entry.
template <typename T> class SharedItemRef {
  public:
    SharedItemRef() = default;
    // A handle on an object that is not in a cache; with owns, the last handle deletes it.
    SharedItemRef(T* object, bool owns) {
        if (object)
            unshared = owns ? std::shared_ptr<T>(object) : std::shared_ptr<T>(object, [](T*) {});
    }
    explicit SharedItemRef(std::shared_ptr<SharedItem<T>> entry) : item(std::move(entry)) {
        if (item)
            item->count.fetch_add(1);
    }
    SharedItemRef(const SharedItemRef& other) : item(other.item), unshared(other.unshared) {
        if (item)
            item->count.fetch_add(1);
    }
    SharedItemRef(SharedItemRef&& other) noexcept
        : item(std::move(other.item)), unshared(std::move(other.unshared)) {}
    SharedItemRef& operator=(const SharedItemRef& other) {
        if (this != &other) {
            SharedItemRef copy(other);
            Swap(copy);
        }
        return *this;
    }
    SharedItemRef& operator=(SharedItemRef&& other) noexcept {
        if (this != &other) {
            Release();
            item = std::move(other.item);
            unshared = std::move(other.unshared);
        }
        return *this;
    }
    virtual ~SharedItemRef() { Release(); }

    void Release() {
        unshared.reset();
        if (item) {
            item->count.fetch_sub(1);
            item.reset();
        }
    }

    // The handle's own object when it has one, else the entry's; none while neither exists.
    T* GetObject() const {
        if (unshared)
            return unshared.get();
        return item ? item->object : nullptr;
    }
    T* operator->() const { return GetObject(); }
    T& operator*() const { return *GetObject(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    bool operator==(const SharedItemRef& other) const { return GetObject() == other.GetObject(); }

    SharedItem<T>* GetItem() const { return item.get(); }
    int32_t GetCount() const { return item ? item->count.load() : 0; }

  private:
    void Swap(SharedItemRef& other) {
        std::swap(item, other.item);
        std::swap(unshared, other.unshared);
    }

    std::shared_ptr<SharedItem<T>> item;
    std::shared_ptr<T> unshared;
};

// The table both caches keep: entries by (path, variant), compared code unit by code unit, one
// lock around every change. The thread that inserts an entry loads its object after letting the
// lock go; another thread asking for the same entry meanwhile waits, so an object loads once.
template <typename T> class SharedTable {
  public:
    using Key = std::pair<std::wstring, std::wstring>;

    ~SharedTable() { Purge(true); }

    // The handle, and whether this call inserted the entry (the caller must then Finish it).
    SharedItemRef<T> Acquire(const Key& key, bool* inserted) {
        LockAdapter lock{&mutex};
        std::unique_lock<LockAdapter> guard(lock);
        auto found = entries.find(key);
        std::shared_ptr<SharedItem<T>> entry;
        *inserted = found == entries.end();
        if (*inserted) {
            entry = std::make_shared<SharedItem<T>>();
            entry->loading = true;
            entry->loader = std::this_thread::get_id();
            entries.emplace(key, entry);
        } else {
            entry = found->second;
            loaded.wait(guard,
                        [&] { return !entry->loading || entry->loader == std::this_thread::get_id(); });
        }
        return SharedItemRef<T>(entry);
    }

    // Hands the loaded object (or none) to the entry and wakes the waiting lookups.
    void Finish(const SharedItemRef<T>& handle, T* object) {
        {
            LockAdapter lock{&mutex};
            std::lock_guard<LockAdapter> guard(lock);
            handle.GetItem()->object = object;
            handle.GetItem()->loading = false;
        }
        loaded.notify_all();
    }

    // Deletes the objects of unreferenced entries (of every entry with all) and drops the entries.
    void Purge(bool all) {
        LockAdapter lock{&mutex};
        std::lock_guard<LockAdapter> guard(lock);
        for (auto it = entries.begin(); it != entries.end();) {
            SharedItem<T>& entry = *it->second;
            if (!entry.loading && (all || entry.count.load() == 0)) {
                delete entry.object;
                entry.object = nullptr;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Contains(const Key& key) {
        LockAdapter lock{&mutex};
        std::lock_guard<LockAdapter> guard(lock);
        return entries.count(key) != 0;
    }

    size_t Size() {
        LockAdapter lock{&mutex};
        std::lock_guard<LockAdapter> guard(lock);
        return entries.size();
    }

  private:
    struct LockAdapter {
        KSysLock* target;
        void lock() { target->acquire(); }
        void unlock() { target->release(); }
    };

    KSysLock mutex;
    std::condition_variable_any loaded;
    std::map<Key, std::shared_ptr<SharedItem<T>>> entries;
};

} // namespace Pine
