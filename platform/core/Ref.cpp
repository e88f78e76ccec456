#include "platform/core/Ref.h"

#include <cassert>
#include <memory>

namespace pf {

namespace {

int64_t liveRefs = 0;

// Pools pushed by ScopedAutoreleasePool, innermost last; the bottom pool is not in the list.
std::vector<std::unique_ptr<AutoreleasePool>>& scopedPools() {
    static std::vector<std::unique_ptr<AutoreleasePool>> pools;
    return pools;
}

}  // namespace

Ref::Ref() { ++liveRefs; }

Ref::~Ref() { --liveRefs; }

void Ref::retain() {
    assert(refCount_ > 0 && "retain of a destroyed object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release of a destroyed object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

int64_t Ref::liveCount() { return liveRefs; }

AutoreleasePool& AutoreleasePool::bottom() {
    static AutoreleasePool pool;
    return pool;
}

AutoreleasePool& AutoreleasePool::current() {
    auto& pools = scopedPools();
    return pools.empty() ? bottom() : *pools.back();
}

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // A release may destroy an object whose destructor autoreleases others into this pool;
    // keep going until nothing is queued.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

ScopedAutoreleasePool::ScopedAutoreleasePool() {
    scopedPools().push_back(std::make_unique<AutoreleasePool>());
}

ScopedAutoreleasePool::~ScopedAutoreleasePool() {
    auto& pools = scopedPools();
    // Drain while the pool is still current, so objects queued by destructors land in it too.
    pools.back()->drain();
    pools.pop_back();
}

}  // namespace pf
