// A clean director per test, a running scene to attach nodes to, a driver for frames and taps,
// and a check that every object made in a test is freed again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/PlayDriver.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

// A node (or scene) that writes its life-cycle calls into a shared log as "<name>.<call>".
template <class Base>
class Recording : public Base {
public:
    static Recording* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new Recording(name, log);
        node->autorelease();
        return node;
    }
    ~Recording() override { record("destroyed"); }

    void onEnter() override {
        Base::onEnter();
        record("enter");
    }
    void onExit() override {
        Base::onExit();
        record("exit");
    }
    void onEnterTransitionDidFinish() override {
        Base::onEnterTransitionDidFinish();
        record("enterDone");
    }
    void onExitTransitionDidStart() override {
        Base::onExitTransitionDidStart();
        record("exitStart");
    }
    void update(float) override { record("update"); }

    void record(const std::string& call) { log_->push_back(this->getName() + "." + call); }

private:
    Recording(const std::string& name, std::vector<std::string>* log) : log_(log) { this->setName(name); }

    std::vector<std::string>* log_;
};

using RecordingNode = Recording<pf::Node>;
using RecordingScene = Recording<pf::Scene>;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        liveBefore_ = pf::Ref::liveCount();
    }

    void TearDown() override {
        director().reset();
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
    }

    static pf::Director& director() { return pf::Director::instance(); }

    // Where recording nodes write; a member, so it outlives the nodes the tear-down frees.
    std::vector<std::string> log;
    // Frames and taps go through it, as they do in play.
    pf::PlayDriver play;

    // Runs a fresh scene; the director holds it.
    static pf::Scene* runScene() {
        pf::Scene* scene = pf::Scene::create();
        director().runWithScene(scene);
        return scene;
    }

private:
    int64_t liveBefore_ = 0;
};
