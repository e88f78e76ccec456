// A running node tree for touch tests, and a check that every object made in a test is freed.
#pragma once

#include <gtest/gtest.h>

#include "platform/Director.h"
#include "platform/EventDispatcher.h"
#include "platform/Node.h"
#include "platform/Ref.h"

// A node that reports its destruction.
class DestructionProbe : public pf::Node {
public:
    static DestructionProbe* create(bool* destroyed) {
        auto* node = new DestructionProbe(destroyed);
        node->autorelease();
        return node;
    }
    ~DestructionProbe() override { *destroyed_ = true; }

private:
    explicit DestructionProbe(bool* destroyed) : destroyed_(destroyed) {}
    bool* destroyed_;
};

class RunningTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher().removeAllEventListeners();
        dispatcher().setEnabled(true);
        pf::AutoreleasePool::current().drain();
        liveBefore_ = pf::Ref::liveCount();
        root = pf::Node::create();
        root->retain();
        root->onEnter();
    }

    void TearDown() override {
        root->onExit();
        root->cleanup();
        root->release();
        dispatcher().removeAllEventListeners();
        dispatcher().setEnabled(true);
        pf::AutoreleasePool::current().drain();
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
    }

    static pf::EventDispatcher& dispatcher() { return pf::Director::instance().getEventDispatcher(); }

    // A child of `parent` covering `box` (in the parent's space), anchored bottom-left.
    static pf::Node* addNode(pf::Node* parent, int z = 0, const pf::Rect& box = {0, 0, 100, 100}) {
        pf::Node* node = pf::Node::create();
        node->setContentSize(box.size);
        node->setPosition(box.origin);
        parent->addChild(node, z);
        return node;
    }

    pf::Node* root = nullptr;

private:
    int64_t liveBefore_ = 0;
};
