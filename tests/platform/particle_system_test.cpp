// Particle systems from particle files: what is read, emission on the virtual clock, where the
// living particles live by position type, the failures, and a capture.
#include <string>

#include "platform/graphics/ParticleSystem.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"

using pf::ParticleSystem;

namespace {

// A particle file as the editors write it, with the settings a test changes.
std::string particleFile(const std::string& extra, int total = 50, float life = 1, float duration = -1) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>" + std::to_string(total) + "</real>"
           "<key>particleLifespan</key><real>" + std::to_string(life) + "</real>"
           "<key>duration</key><real>" + std::to_string(duration) + "</real>"
           "<key>angle</key><real>90</real><key>speed</key><real>100</real>"
           "<key>startParticleSize</key><real>12</real><key>finishParticleSize</key><real>4</real>"
           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
           "<key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorAlpha</key><real>0</real>"
           "<key>sourcePositionx</key><real>160</real><key>sourcePositiony</key><real>100</real>"
           "<key>textureFileName</key><string>dot.png</string>" + extra + "</dict></plist>";
}

class ParticleTest : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        writePackagedPng("fx/dot.png", fixtures::Image::filled(4, 4, pf::Color4B(255, 255, 255, 255)));
    }
    ParticleSystem* load(const std::string& text) {
        fixtures::writeText(packaged("fx/spark.plist"), text);
        ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
        if (system) scene->addChild(system);
        return system;
    }
};

TEST_F(ParticleTest, ReadsItsSettingsAndTextureBesideTheFile) {
    ParticleSystem* system = load(particleFile("<key>positionType</key><integer>2</integer>"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_EQ(system->getPosition(), pf::Vec2(160, 100)) << "the file's source position places the node";
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{});
}

TEST_F(ParticleTest, EmitsItsRateOnTheVirtualClockUpToItsTotalAndStopsAfterItsDuration) {
    // 50 particles a second (50 over a life of 1 s).
    ParticleSystem* system = load(particleFile("", 50, 1, 2));
    director().advance(0.5);
    EXPECT_NEAR(system->getParticleCount(), 25, 1);
    director().advance(1);
    EXPECT_EQ(system->getParticleCount(), 50) << "never more than the total alive";
    director().advance(1);
    EXPECT_FALSE(system->isActive());
    director().advance(1.1);
    EXPECT_EQ(system->getParticleCount(), 0) << "the last ones have died";
}

TEST_F(ParticleTest, NoParticlesBeforeItRunsInTheScene) {
    fixtures::writeText(packaged("fx/spark.plist"), particleFile(""));
    ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
    director().advance(0.5);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleTest, WhereLivingParticlesGoWhenTheNodeMovesFollowsThePositionType) {
    // One particle that does not move: is it drawn where it was emitted, or does it follow?
    const std::string still =
        "<key>speed</key><real>0</real><key>angle</key><real>0</real><key>finishParticleSize</key><real>12</real>"
        "<key>finishColorAlpha</key><real>1</real><key>finishColorRed</key><real>1</real>"
        "<key>finishColorGreen</key><real>0.8</real><key>finishColorBlue</key><real>0.2</real>";
    struct Case {
        int type;
        bool follows;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        scene->removeAllChildren();
        std::string text = particleFile("<key>positionType</key><integer>" + std::to_string(c.type) + "</integer>", 1, 1);
        // The keys read first win, so the still settings go in front.
        text.replace(text.find("<dict>") + 6, 0, still);
        ParticleSystem* system = load(text);
        ASSERT_NE(system, nullptr);
        director().advance(1.05);  // one particle a second
        ASSERT_EQ(system->getParticleCount(), 1);
        system->setPosition(60, 300);
        const pf::Image frame = drawFrame();
        EXPECT_EQ(at(frame, 160, 100).r > 200, !c.follows) << "type " << c.type << " at the old place";
        EXPECT_EQ(at(frame, 60, 300).r > 200, c.follows) << "type " << c.type << " at the new place";
    }
}

TEST_F(ParticleTest, FilesThatCannotBeReadGiveNoSystem) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not XML", "particles!"},
        {"XML without a property list", "<dict><key>maxParticles</key><real>5</real></dict>"},
        {"a property list without a dictionary", "<plist><array/></plist>"},
    };
    for (const Case& c : cases) {
        pf::Log::clear();
        std::filesystem::remove(packaged("fx/spark.plist"));
        if (c.text) fixtures::writeText(packaged("fx/spark.plist"), c.text);
        EXPECT_EQ(ParticleSystem::create("fx/spark.plist"), nullptr) << c.name;
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot read particle file:fx/spark.plist"}) << c.name;
    }
}

TEST_F(ParticleTest, AFountainDrawn) {
    pf::Random::seed(11);
    ParticleSystem* system = load(particleFile(
        "<key>angleVariance</key><real>20</real><key>speedVariance</key><real>30</real>"
        "<key>gravityy</key><real>-120</real><key>sourcePositionVariancex</key><real>10</real>",
        120, 1.5f));
    ASSERT_NE(system, nullptr);
    director().advance(1.5);
    const pf::Image frame = drawFrame();
    capture("particle_fountain.png");
    EXPECT_GT(at(frame, 160, 110).r, 100) << "particles leave the source";
    EXPECT_EQ(at(frame, 20, 460), pf::Color4B(0, 0, 0, 255)) << "nothing far from the fountain";
}

}  // namespace
