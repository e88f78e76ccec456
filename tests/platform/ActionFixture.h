// A running scene with one node for action tests, stepped frame by frame through the director.
#pragma once

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "tests/platform/EngineFixture.h"

class ActionFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = pf::Node::create();
        scene->addChild(node);
    }

    static void step(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) director().stepFrame(dt);
    }

    pf::Scene* scene = nullptr;
    pf::Node* node = nullptr;
};
