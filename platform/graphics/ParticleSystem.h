// A particle system read from a particle file: an XML property list whose top-level dictionary
// holds the emitter's settings (the keys the common particle editors write: "maxParticles",
// "duration", "emitterType", "angle", "speed", "gravityx", "particleLifespan",
// "startParticleSize", "startColorRed", ... each with its "Variance" where it has one, the blend
// factors "blendFuncSource" and "blendFuncDestination" by their OpenGL numbers, and the texture:
// "textureFileName" beside the file when that file exists, else the picture embedded as
// "textureImageData" (EmbeddedImage.h), else "textureFileName" through the search paths).
//
// It emits on the virtual clock from its source position (a point of its own space) while it
// runs in the scene, "maxParticles" / "particleLifespan" particles a second, up to
// "maxParticles" alive, for "duration" seconds (-1: for ever). Where living particles live
// follows the position type:
//   Free      the world: they stay where they were emitted whatever moves afterwards;
//   Relative  the node's parent: they move with the parent, not when the node itself moves;
//   Grouped   the node: they move with it.
// Random variances come from the engine's shared random source.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/render/Renderer.h"

namespace pf {

class Texture;

class ParticleSystem : public Node {
public:
    enum class PositionType { Free, Relative, Grouped };

    // Null, with one log line, when the file is missing, is not a property list with a
    // dictionary, or has no texture (no file of that name and no embedded picture that decodes).
    static ParticleSystem* create(const std::string& fileName);
    ~ParticleSystem() override;

    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& point) { sourcePosition_ = point; }

    int getTotalParticles() const { return settings_.totalParticles; }
    int getParticleCount() const { return int(particles_.size()); }
    // Still emitting: false once its duration has passed.
    bool isActive() const { return active_; }
    Texture* getTexture() const { return texture_; }

    void update(float dt) override;
    void draw(Renderer& renderer, const DrawState& own) override;

    struct Range {
        float base = 0;
        float variance = 0;
    };
    struct ColorRange {
        Range r, g, b, a;
    };
    struct Settings {
        int totalParticles = 0;
        float duration = -1;
        bool radial = false;  // "emitterType" 1: particles circle the source
        Range angle, speed, life, startSize, endSize, startSpin, endSpin;
        Range radialAccel, tangentialAccel, startRadius, endRadius, spinPerSecond;
        Vec2 gravity;
        Vec2 sourceVariance;
        ColorRange startColor, endColor;
    };

protected:
    ParticleSystem() = default;

private:
    struct Particle {
        Vec2 position;  // in the space of the position type
        Vec2 centre;    // the source at birth, in the same space
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, spinPerSecond = 0, radius = 0, radiusPerSecond = 0;
        float rgba[4] = {}, rgbaPerSecond[4] = {};
        float size = 0, sizePerSecond = 0;
        float rotation = 0, rotationPerSecond = 0;
        float life = 0;
    };

    // The space living particles are kept in, from the node's own space.
    Affine ownToParticleSpace() const;
    void emit(const Affine& toParticles);
    void move(Particle& particle, float dt) const;

    Settings settings_;
    PositionType positionType_ = PositionType::Free;
    Vec2 sourcePosition_;
    Texture* texture_ = nullptr;
    BlendFunc blend_;
    std::vector<Particle> particles_;
    float emitCarry_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
};

}  // namespace pf
