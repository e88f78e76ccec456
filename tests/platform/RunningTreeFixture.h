// A running node tree for touch tests, and a check that every object made in a test is freed.
#pragma once

#include "platform/input/EventDispatcher.h"
#include "platform/core/Node.h"
#include "tests/platform/EngineFixture.h"

// A node of class Base that reports its destruction.
template <class Base>
class DestructionProbeOf : public Base {
public:
    static DestructionProbeOf* create(bool* destroyed) {
        auto* node = new DestructionProbeOf(destroyed);
        node->autorelease();
        return node;
    }
    ~DestructionProbeOf() override { *destroyed_ = true; }

private:
    explicit DestructionProbeOf(bool* destroyed) : destroyed_(destroyed) {}
    bool* destroyed_;
};

using DestructionProbe = DestructionProbeOf<pf::Node>;

class RunningTreeFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = runScene();
    }

    static pf::EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

    // A child of `parent` covering `box` (in the parent's space), anchored bottom-left.
    static pf::Node* addNode(pf::Node* parent, int z = 0, const pf::Rect& box = {0, 0, 100, 100}) {
        pf::Node* node = pf::Node::create();
        node->setContentSize(box.size);
        node->setPosition(box.origin);
        parent->addChild(node, z);
        return node;
    }

    pf::Node* root = nullptr;
};
