/*
 * Turns drawing calls into lines of text and rasterises nothing. The frame, quad and batch hooks
 * append to commands_ in the order they are called. Since drawnNodes reads the node names back out
 * of those lines, it has to change together with the format onQuadCommand writes. Offscreen
 * targets are a stack of images that hold just their clear colour.
 */
#include "platform/render/RecordingRenderer.h"

#include <cmath>
#include <filesystem>

#include "platform/core/Node.h"
#include "platform/graphics/Texture.h"
#include "platform/render/ShaderProgram.h"

namespace pf {

namespace {

// Only the last part of the path is used, so recorded lines do not depend on the folder the assets
// lie in.
std::string textureName(const Texture* texture) {
    if (!texture) return "colour";
    if (texture->getPath().empty()) return "pixels";
    return std::filesystem::path(texture->getPath()).filename().string();
}

const char* samplingName(Sampling sampling) { return sampling == Sampling::Nearest ? "nearest" : "smooth"; }

std::string nodeName(const Node* node) { return !node || node->getName().empty() ? "-" : node->getName(); }

}  // namespace

std::vector<std::string> RecordingRenderer::drawnNodes() const {
    std::vector<std::string> names;
    for (const std::string& line : commands_) {
        // The name starts after the 6 characters of the prefix and ends before the next space, so
        // "quads hero texture=a.png" gives "hero".
        if (line.rfind("quads ", 0) == 0) names.push_back(line.substr(6, line.find(' ', 6) - 6));
    }
    return names;
}

// The result is opaque black in the size passed when the last frame began, whatever was drawn.
Image RecordingRenderer::readFrame() {
    return Image::filled(int(std::lround(frameSize_.width)), int(std::lround(frameSize_.height)), {0, 0, 0, 255});
}

void RecordingRenderer::onBeginFrame(const FrameSetup& setup) {
    frameSize_ = setup.frameSize;
    const Rect& v = setup.viewport;
    // The casts drop fractions and keep std::to_string from writing six decimals.
    commands_.push_back("frame " + std::to_string(int(setup.frameSize.width)) + "x" +
                        std::to_string(int(setup.frameSize.height)) + " viewport " + std::to_string(int(v.minX())) +
                        "," + std::to_string(int(v.minY())) + " " + std::to_string(int(v.size.width)) + "x" +
                        std::to_string(int(v.size.height)));
}

void RecordingRenderer::onQuadCommand(const QuadCommand& command) {
    commands_.push_back("quads " + nodeName(command.source) + " texture=" + textureName(command.texture) +
                        " sampling=" + samplingName(command.sampling) +
                        " program=" + (command.program ? command.program->getName() : "standard") +
                        " n=" + std::to_string(command.quads.size()));
}

void RecordingRenderer::onDrawBatch(const Batch& batch) {
    // Each quad has four vertices, so a batch of 12 is written as n=3.
    std::string line = "draw n=" + std::to_string(batch.vertices.size() / 4);
    if (!batch.blend.isStandard()) {
        line += " blend=" + std::to_string(batch.blend.source) + "," + std::to_string(batch.blend.destination);
    }
    commands_.push_back(line);
}

void RecordingRenderer::onBeginTarget(int width, int height, Color4B clear) {
    targets_.push_back(Image::filled(width, height, clear));
}

Image RecordingRenderer::onEndTarget() {
    // Targets nest, so the last one begun ends first. The image is moved out before pop_back
    // destroys its place, and a target must be open, as back() needs a non-empty vector.
    Image image = std::move(targets_.back());
    targets_.pop_back();
    return image;
}

}  // namespace pf
