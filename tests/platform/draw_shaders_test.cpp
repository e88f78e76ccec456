// Programs from fragment-shader files: the sample content's five compile, the grey one greys,
// uniforms by name, and the failures.
#include "platform/graphics/Sprite.h"
#include "platform/render/ShaderProgram.h"
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;
using pf::ShaderProgram;

namespace {

// Draws tinted one-texel sprites through fragment-shader programs and reads back the pixel at
// their centre. A test adds its sprite, gives it a program, calls drawFrame and compares the
// colour within a tolerance. The log is checked as well, since failed loads and unknown uniforms
// are reported there.
class ShaderDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        pf::FileUtils::instance().setSearchPaths({"package", fixtures::committedContentRoot() + "package"});
    }

    pf::Sprite* addSprite(Color4B colour) {
        // One texel at scale 40 covers about x 140 to 180 and y 220 to 260, so the pixel read at
        // (160, 240) lies well inside and has no neighbouring texel to blend with.
        pf::Sprite* sprite = pf::Sprite::createWithTexture(
            pf::Texture::createWithPixels(1, 1, {colour.r, colour.g, colour.b, colour.a}));
        sprite->setScale(40);
        sprite->setPosition(160, 240);
        scene->addChild(sprite);
        return sprite;
    }
};

TEST_F(ShaderDrawing, EverySampleShaderCompiles) {
    for (const char* file : {"SYSTEM/shaders/normal.fsh", "SYSTEM/shaders/noisy_1.fsh", "SYSTEM/shaders/noisy_2.fsh",
                             "SYSTEM/shaders/gray_1.fsh", "SYSTEM/shaders/sepia_1.fsh"}) {
        ShaderProgram* program = ShaderProgram::createWithFragmentFile(file);
        // Stops before a null program reaches a sprite; back() is only called on a log that has
        // lines.
        ASSERT_NE(program, nullptr) << file << ": " << (pf::Log::lines().empty() ? "" : pf::Log::lines().back());
        addSprite(Color4B(200, 50, 50, 255))->setProgram(program);
    }
    // Sprites are added in file order, so child 1 carries noisy_1.fsh. A misspelt uniform name
    // would fail the empty-log check below.
    ShaderProgram* noisy = scene->getChildren()[1]->getProgram();
    noisy->setUniformFloat("opacity", 1);
    noisy->setUniformFloat("density", 0.8f);
    drawFrame();
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{});
    EXPECT_EQ(renderer().stats().drawCalls, 5u) << "one program object each";
}

TEST_F(ShaderDrawing, GreyShaderGreysAndNormalKeepsTheColour) {
    pf::Sprite* sprite = addSprite(Color4B(255, 0, 0, 255));
    // 0.299 x 255 is about 76 in each channel.
    sprite->setProgram(ShaderProgram::createWithFragmentFile("SYSTEM/shaders/gray_1.fsh"));
    // Luminance of pure red: 0.299.
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {76, 76, 76, 255}, 3));
    sprite->setProgram(ShaderProgram::createWithFragmentFile("SYSTEM/shaders/normal.fsh"));
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {255, 0, 0, 255}));
    sprite->setProgram(nullptr);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {255, 0, 0, 255}));
}

TEST_F(ShaderDrawing, FloatUniformsBySetNameAndUnknownOnesIgnored) {
    const char* tint = R"(
precision mediump float;
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
uniform float level;
void main() { gl_FragColor = vec4(vec3(level), 1.0) * texture2D(u_texture, v_texCoord); }
)";
    // The second argument is the label used in log messages, as in "absent:level"; it merely
    // matches the uniform's name here.
    ShaderProgram* program = ShaderProgram::createWithFragmentSource(tint, "level");
    ASSERT_NE(program, nullptr);
    // 0.5 x 255 is 127.5, hence 128 with a tolerance of 2.
    program->setUniformFloat("level", 0.5f);
    program->setUniformFloat("absent", 3);
    addSprite(Color4B(255, 255, 255, 255))->setProgram(program);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {128, 128, 128, 255}, 2));
    // A second frame shows that the message is not repeated per draw.
    drawFrame();
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"shader has no uniform absent:level"});
}

TEST_F(ShaderDrawing, MissingOrBrokenShadersLogOneLineAndLeaveTheNodeAsItWas) {
    pf::Sprite* sprite = addSprite(Color4B(255, 0, 0, 255));
    sprite->setProgram(ShaderProgram::createWithFragmentFile("SYSTEM/shaders/gray_1.fsh"));

    EXPECT_EQ(ShaderProgram::createWithFragmentFile("SYSTEM/shaders/absent.fsh"), nullptr);
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"missing file:SYSTEM/shaders/absent.fsh"});
    // Lets the count below cover the compile failure alone.
    pf::Log::clear();

    EXPECT_EQ(ShaderProgram::createWithFragmentSource("void main() { gl_FragColor = nothing; }", "broken"), nullptr);
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    // rfind from position 0 is a prefix test; the text after it comes from the compiler.
    EXPECT_EQ(pf::Log::lines()[0].rfind("shader does not compile:broken: ", 0), 0u) << pf::Log::lines()[0];
    EXPECT_NE(pf::Log::lines()[0].find("nothing"), std::string::npos) << "the compiler's message names the fault";

    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {76, 76, 76, 255}, 3)) << "still grey";
}

}  // namespace
