// Widgets built on the sample package (fonts, menu atlas, sheets) in a running scene played by
// a driver, with a folder of the test's own searched first, a quiet log, and a check that every
// object made in the test is freed again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "data/RunningGame.h"
#include "platform/core/Director.h"
#include "platform/core/PlayDriver.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/SystemFiles.h"

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        liveBefore_ = pf::Ref::liveCount();
        ownDir = testenv::makeTempDir("widgets");
        pf::Log::setEcho(false);
        pf::Log::clear();
        pf::FileUtils& files = pf::FileUtils::instance();
        files.reset();
        files.setResourceRoot(ownDir);
        files.setSearchPaths({ownDir, packageDir()});
        scene = pf::Scene::create();
        director().runWithScene(scene);
    }

    void TearDown() override {
        director().reset();
        pf::SpriteFrameCache::instance().removeAll();
        pf::TextureCache::instance().removeAllTextures();
        pf::FileUtils::instance().reset();
        pf::Log::setEcho(true);
        std::filesystem::remove_all(ownDir);
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
    }

    static pf::Director& director() { return pf::Director::instance(); }
    static std::string packageDir() { return testenv::binaryDir() + "/package/"; }

    // Puts a menu atlas without the named frames in front of the sample one.
    void useAtlasWithout(const std::vector<std::string>& frames) const {
        const std::string atlasDir = "SYSTEM/image/textureatlas/";
        std::ifstream in(packageDir() + sysfile::kMenuAtlas);
        std::string atlas{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::string& frame : frames) {
            const std::regex entry("\\s*<key>" + std::regex_replace(frame, std::regex("\\."), "\\.") +
                                   "</key>\\s*<dict>[\\s\\S]*?</dict>");
            atlas = std::regex_replace(atlas, entry, "");
        }
        std::filesystem::create_directories(ownDir + atlasDir);
        std::ofstream(ownDir + sysfile::kMenuAtlas) << atlas;
        std::filesystem::copy_file(packageDir() + atlasDir + "menu1.png", ownDir + atlasDir + "menu1.png");
    }

    std::string ownDir;
    pf::Scene* scene = nullptr;
    // Frames and taps go through it, as they do in play.
    pf::PlayDriver play;

private:
    int64_t liveBefore_ = 0;
};

// A widget test whose running game is its own `game`.
class WidgetTestWithGame : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        registerRunningState({&game, nullptr, nullptr});
    }
    void TearDown() override {
        unregisterRunningState(&game);
        WidgetTest::TearDown();
    }

    STRUCT_CURRENT_GAME_SET game;
};
