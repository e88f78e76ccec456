// Intrusive reference counting with an autorelease pool.
//
// Every engine object starts with one reference. `create()` functions hand that reference to the
// current autorelease pool, so an object nobody retained is freed when the pool drains (at the end
// of every frame, and when a `ScopedAutoreleasePool` closes). Parents retain their children; a
// callback that runs on an object keeps it retained until the callback returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pf {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Queues one release for the next drain of the innermost pool; returns this.
    Ref* autorelease();
    uint32_t referenceCount() const { return refCount_; }

    // Number of live Ref objects; lets tests check that nothing leaks or is freed early.
    static int64_t liveCount();

protected:
    Ref();

private:
    uint32_t refCount_ = 1;
};

// A stack of pools; the bottom pool is drained by the director at the end of each frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    // The pool at the bottom of the stack, the one the director drains every frame.
    static AutoreleasePool& bottom();
    void add(Ref* object);
    // Releases every queued object once (objects queued while draining are released too).
    void drain();
    size_t size() const { return objects_.size(); }

private:
    friend class ScopedAutoreleasePool;
    std::vector<Ref*> objects_;
};

// Pushes a pool for its lifetime and drains it when it closes.
class ScopedAutoreleasePool {
public:
    ScopedAutoreleasePool();
    ~ScopedAutoreleasePool();
    ScopedAutoreleasePool(const ScopedAutoreleasePool&) = delete;
    ScopedAutoreleasePool& operator=(const ScopedAutoreleasePool&) = delete;
};

// Holds one reference to a Ref for its lifetime (the way callbacks keep their node alive).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Allocates T from the constructor arguments and autoreleases it.
template <class T, class... Args>
T* autoreleasedNew(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// Autoreleases `object` once `init(*object)` succeeds; deletes it and gives null when it fails.
template <class T, class Init>
T* autoreleasedIfInitialised(T* object, Init init) {
    if (!init(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Allocates T, runs its init(args...) and autoreleases it; null when init fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    return autoreleasedIfInitialised(new T(), [&](T& object) { return object.init(std::forward<Args>(args)...); });
}

}  // namespace pf
