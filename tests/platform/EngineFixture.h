// A clean director per test, a running scene to attach nodes to, and a check that every object
// made in a test is freed again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Director.h"
#include "platform/Node.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

// A node that writes its life-cycle calls into a shared log as "<name>.<call>".
class RecordingNode : public pf::Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new RecordingNode(name, log);
        node->autorelease();
        return node;
    }
    ~RecordingNode() override { record("destroyed"); }

    void onEnter() override {
        pf::Node::onEnter();
        record("enter");
    }
    void onExit() override {
        pf::Node::onExit();
        record("exit");
    }
    void onEnterTransitionDidFinish() override {
        pf::Node::onEnterTransitionDidFinish();
        record("enterDone");
    }
    void onExitTransitionDidStart() override {
        pf::Node::onExitTransitionDidStart();
        record("exitStart");
    }
    void update(float) override { record("update"); }

    void record(const std::string& call) { log_->push_back(getName() + "." + call); }

protected:
    RecordingNode(const std::string& name, std::vector<std::string>* log) : log_(log) {
        setName(name);
    }

private:
    std::vector<std::string>* log_;
};

// The same for scenes.
class RecordingScene : public pf::Scene {
public:
    static RecordingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new RecordingScene(name, log);
        scene->autorelease();
        return scene;
    }
    ~RecordingScene() override { record("destroyed"); }

    void onEnter() override {
        pf::Scene::onEnter();
        record("enter");
    }
    void onExit() override {
        pf::Scene::onExit();
        record("exit");
    }
    void onEnterTransitionDidFinish() override {
        pf::Scene::onEnterTransitionDidFinish();
        record("enterDone");
    }
    void onExitTransitionDidStart() override {
        pf::Scene::onExitTransitionDidStart();
        record("exitStart");
    }

    void record(const std::string& call) { log_->push_back(getName() + "." + call); }

private:
    RecordingScene(const std::string& name, std::vector<std::string>* log) : log_(log) {
        setName(name);
    }
    std::vector<std::string>* log_;
};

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

    // Runs a fresh scene; the director holds it.
    static pf::Scene* runScene() {
        pf::Scene* scene = pf::Scene::create();
        director().runWithScene(scene);
        return scene;
    }

private:
    int64_t liveBefore_ = 0;
};
