// A running scene with one node for action tests, stepped frame by frame through the director.
#pragma once

#include <gtest/gtest.h>

#include "platform/Director.h"
#include "platform/Node.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        liveBefore_ = pf::Ref::liveCount();
        scene = pf::Scene::create();
        director().runWithScene(scene);
        node = pf::Node::create();
        scene->addChild(node);
    }

    void TearDown() override {
        director().reset();
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
    }

    static pf::Director& director() { return pf::Director::instance(); }

    static void step(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) director().stepFrame(dt);
    }

    pf::Scene* scene = nullptr;
    pf::Node* node = nullptr;

private:
    int64_t liveBefore_ = 0;
};
