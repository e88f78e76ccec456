/*
 * Reads a particle file into settings, then simulates and draws the particles it describes.
 * create() flattens the property list into a map of texts, finds the texture and fills the
 * settings. Each update() first ages, removes and moves the living particles and then emits new
 * ones, so a newborn is first moved in the following update. emit() fixes a particle's random
 * values and its rates of change at birth, and move() only applies those rates. The position type
 * ties emission to drawing: ownToParticleSpace() takes points into the particles' space, and
 * draw() must start from that same space.
 */
#include "platform/graphics/ParticleSystem.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>

#include "platform/graphics/EmbeddedImage.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Quads.h"
#include "platform/render/Renderer.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

namespace pf {

namespace {

// The top-level dictionary of a property list: each key with the text of its value (<true/>
// reads "1", <false/> "0").
using PropertyList = std::map<std::string, std::string>;

// False when the XML does not parse or has no dictionary under its plist root. The dictionary is
// read as pairs, the element after a key being its value; a key without text or without a
// following element is skipped. A value with no text of its own is kept as an empty string.
bool readPropertyList(const std::string& bytes, PropertyList& out) {
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : nullptr;
    if (!dict) return false;
    for (const auto* key = dict->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!key->GetText() || !value) continue;
        std::string text = value->GetText() ? value->GetText() : "";
        if (std::strcmp(value->Name(), "true") == 0) text = "1";
        if (std::strcmp(value->Name(), "false") == 0) text = "0";
        // emplace does not overwrite, so the first of two equal keys wins.
        out.emplace(key->GetText(), text);
    }
    return true;
}

// A number of the list; 0 when absent, and for text that is no finite number.
float numberOf(const PropertyList& list, const std::string& key, float fallback = 0) {
    const auto found = list.find(key);
    if (found == list.end()) return fallback;
    const float value = std::strtof(found->second.c_str(), nullptr);
    // Infinity, NaN and numbers too large for a float, such as "1e99", give the fallback, so they
    // cannot spread into the simulation.
    return std::isfinite(value) ? value : fallback;
}

ParticleSystem::Range rangeOf(const PropertyList& list, const std::string& key, const std::string& varianceKey) {
    return {numberOf(list, key), numberOf(list, varianceKey)};
}

// Builds the key names from the prefix: "startColor" gives "startColorRed" for the base and
// "startColorVarianceRed" for the variance.
ParticleSystem::ColorRange colorOf(const PropertyList& list, const std::string& prefix) {
    auto channel = [&](const char* name) {
        return rangeOf(list, prefix + name, prefix + "Variance" + name);
    };
    return {channel("Red"), channel("Green"), channel("Blue"), channel("Alpha")};
}

ParticleSystem::Settings settingsOf(const PropertyList& list) {
    ParticleSystem::Settings s;
    // A bound against files that would make the game crawl: no editor offers more.
    s.totalParticles = int(std::clamp(numberOf(list, "maxParticles"), 0.0f, 10000.0f));
    // The fallback of -1 means that a file without a duration emits for ever.
    s.duration = numberOf(list, "duration", -1);
    s.radial = numberOf(list, "emitterType") == 1;
    s.angle = rangeOf(list, "angle", "angleVariance");
    s.speed = rangeOf(list, "speed", "speedVariance");
    s.life = rangeOf(list, "particleLifespan", "particleLifespanVariance");
    s.startSize = rangeOf(list, "startParticleSize", "startParticleSizeVariance");
    s.endSize = rangeOf(list, "finishParticleSize", "finishParticleSizeVariance");
    s.startSpin = rangeOf(list, "rotationStart", "rotationStartVariance");
    s.endSpin = rangeOf(list, "rotationEnd", "rotationEndVariance");
    s.radialAccel = rangeOf(list, "radialAcceleration", "radialAccelVariance");
    s.tangentialAccel = rangeOf(list, "tangentialAcceleration", "tangentialAccelVariance");
    // In radial mode a particle travels from the maximum radius to the minimum one; the minimum is
    // read without a variance.
    s.startRadius = rangeOf(list, "maxRadius", "maxRadiusVariance");
    s.endRadius = {numberOf(list, "minRadius"), 0};
    s.spinPerSecond = rangeOf(list, "rotatePerSecond", "rotatePerSecondVariance");
    s.gravity = {numberOf(list, "gravityx"), numberOf(list, "gravityy")};
    s.sourceVariance = {numberOf(list, "sourcePositionVariancex"), numberOf(list, "sourcePositionVariancey")};
    s.startColor = colorOf(list, "startColor");
    s.endColor = colorOf(list, "finishColor");
    return s;
}

// An even spread around the base: a base of 2 with a variance of 0.5 gives values from 1.5 to 2.5.
// Each call draws a new number.
float pick(const ParticleSystem::Range& range) {
    return range.base + range.variance * float(Random::uniformReal(-1.0, 1.0));
}

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180; }

std::string textOf(const PropertyList& list, const std::string& key) {
    const auto found = list.find(key);
    return found == list.end() ? std::string() : found->second;
}

// The list's texture: its file beside the particle file, else its embedded picture, else its
// file through the search paths; null when there is none of them.
RefPtr<Texture> textureOf(const PropertyList& list, const std::string& particlePath) {
    const std::string name = textOf(list, "textureFileName");
    FileUtils& files = FileUtils::instance();
    TextureCache& cache = TextureCache::instance();
    const size_t slash = particlePath.rfind('/');
    // For "fx/fire.plist" and a texture named "dot.png" this is "fx/dot.png"; a particle path
    // without a slash leaves the name as it is.
    const std::string beside = slash == std::string::npos ? name : particlePath.substr(0, slash + 1) + name;
    if (!name.empty() && files.isFileExist(beside)) return RefPtr<Texture>(cache.addImage(beside));
    if (std::optional<Image> embedded = decodeEmbeddedImage(textOf(list, "textureImageData"))) {
        return RefPtr<Texture>(Texture::createWithPixels(embedded->width, embedded->height, std::move(embedded->rgba)));
    }
    if (!name.empty() && !files.fullPathForFilename(name).empty()) return RefPtr<Texture>(cache.addImage(name));
    return nullptr;
}

// The file's blend factors; a number OpenGL does not take as one keeps the standard factor.
BlendFunc blendOf(const PropertyList& list) {
    BlendFunc blend;
    const auto factor = [&](const char* key, uint16_t standard) {
        const float number = numberOf(list, key, standard);
        // The comparison after the round trip through int rejects fractions: 1.5 becomes 1, which
        // differs, so the standard factor stays.
        return BlendFunc::isFactor(int(number)) && float(int(number)) == number ? uint16_t(number) : standard;
    };
    blend.source = factor("blendFuncSource", blend.source);
    blend.destination = factor("blendFuncDestination", blend.destination);
    return blend;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& fileName) {
    const std::string path = FileUtils::instance().fullPathForFilename(fileName);
    std::string bytes;
    PropertyList list;
    if (!FileUtils::instance().readFile(path, bytes) || !readPropertyList(bytes, list)) {
        Log::write("cannot read particle file:%s", fileName.c_str());
        return nullptr;
    }
    const RefPtr<Texture> texture = textureOf(list, path);
    if (!texture) {
        Log::write("particle file without a texture:%s", fileName.c_str());
        return nullptr;
    }
    auto* system = new ParticleSystem();
    system->autorelease();
    system->texture_ = texture.get();
    // The system needs a reference of its own, because the local handle lets go of the texture
    // when this function returns. The destructor releases it.
    system->texture_->retain();
    system->blend_ = blendOf(list);
    system->settings_ = settingsOf(list);
    // The file's number is used directly as the enumerator's value, so the order Free, Relative,
    // Grouped must not change. Numbers outside 0 to 2 go to the nearest end.
    system->positionType_ = PositionType(std::clamp(int(numberOf(list, "positionType")), 0, 2));
    // The file's source position moves the node itself; sourcePosition_ keeps its default until
    // setSourcePosition is called.
    system->setPosition(numberOf(list, "sourcePositionx"), numberOf(list, "sourcePositiony"));
    // update() never lets the count pass this total, so adding particles does not reallocate the
    // vector.
    system->particles_.reserve(size_t(system->settings_.totalParticles));
    system->scheduleUpdate();
    return system;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

// Free particles are stored in world coordinates and Relative ones in the parent's, so later
// movement of the node does not touch them. Grouped ones stay in the node's own space and need no
// conversion.
Affine ParticleSystem::ownToParticleSpace() const {
    switch (positionType_) {
        case PositionType::Free: return nodeToWorldTransform();
        case PositionType::Relative: return nodeToParentTransform();
        case PositionType::Grouped: break;
    }
    return Affine::identity();
}

void ParticleSystem::emit(const Affine& toParticles) {
    const Settings& s = settings_;
    Particle p;
    p.life = std::max(0.0f, pick(s.life));
    // The rates below divide by the lifetime, so a particle without one is dropped here. Its share
    // of the emission time is already spent, which lets the loop in update() end even if every
    // pick comes out as zero.
    if (p.life <= 0) return;
    const Vec2 variance(s.sourceVariance.x * float(Random::uniformReal(-1.0, 1.0)),
                        s.sourceVariance.y * float(Random::uniformReal(-1.0, 1.0)));
    // Only these two points are converted. Angles, speeds and sizes are used as they are in the
    // particles' space, so the node's rotation and scale do not alter them for Free or Relative
    // particles.
    p.centre = toParticles.apply(sourcePosition_);
    p.position = toParticles.apply(sourcePosition_ + variance);
    const float start[4] = {pick(s.startColor.r), pick(s.startColor.g), pick(s.startColor.b), pick(s.startColor.a)};
    const float end[4] = {pick(s.endColor.r), pick(s.endColor.g), pick(s.endColor.b), pick(s.endColor.a)};
    for (int k = 0; k < 4; ++k) {
        p.rgba[k] = std::clamp(start[k], 0.0f, 1.0f);
        // A linear change that arrives at the end colour when the life runs out: from 1 to 0 over
        // 2 seconds is -0.5 a second. Size, rotation and radius follow the same scheme.
        p.rgbaPerSecond[k] = (std::clamp(end[k], 0.0f, 1.0f) - p.rgba[k]) / p.life;
    }
    p.size = std::max(0.0f, pick(s.startSize));
    // A finishing size of -1 keeps the starting size.
    const float endSize = s.endSize.base == -1 ? p.size : std::max(0.0f, pick(s.endSize));
    p.sizePerSecond = (endSize - p.size) / p.life;
    // Rotation stays in degrees until draw() converts it, whereas the radial angle and its spin
    // below are stored in radians.
    p.rotation = pick(s.startSpin);
    p.rotationPerSecond = (pick(s.endSpin) - p.rotation) / p.life;
    const float direction = radians(pick(s.angle));
    if (s.radial) {
        p.angle = direction;
        p.radius = pick(s.startRadius);
        p.radiusPerSecond = (s.endRadius.base - p.radius) / p.life;
        p.spinPerSecond = radians(pick(s.spinPerSecond));
    } else {
        const float speed = pick(s.speed);
        p.velocity = Vec2(std::cos(direction), std::sin(direction)) * speed;
        p.radialAccel = pick(s.radialAccel);
        p.tangentialAccel = pick(s.tangentialAccel);
    }
    particles_.push_back(p);
}

void ParticleSystem::move(Particle& p, float dt) const {
    for (int k = 0; k < 4; ++k) p.rgba[k] = std::clamp(p.rgba[k] + p.rgbaPerSecond[k] * dt, 0.0f, 1.0f);
    p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
    p.rotation += p.rotationPerSecond * dt;
    if (settings_.radial) {
        p.angle += p.spinPerSecond * dt;
        p.radius += p.radiusPerSecond * dt;
        // The offset is subtracted, so at angle 0 the particle lies to the left of its centre: a
        // centre of (100, 0) with a radius of 50 gives (50, 0).
        p.position = p.centre - Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        return;
    }
    const Vec2 away = p.position - p.centre;
    const float distance = away.length();
    // A particle exactly on its centre has no direction; the zero vector avoids a division by zero
    // and leaves gravity as the only acceleration.
    const Vec2 radial = distance > 0 ? away * (1 / distance) : Vec2();
    // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
    const Vec2 tangential(-radial.y, radial.x);
    p.velocity += (radial * p.radialAccel + tangential * p.tangentialAccel + settings_.gravity) * dt;
    // Uses the velocity just updated, so the acceleration of this step already counts in the
    // position.
    p.position += p.velocity * dt;
}

void ParticleSystem::update(float dt) {
    for (auto it = particles_.begin(); it != particles_.end();) {
        it->life -= dt;
        if (it->life <= 0) {
            // erase returns the next particle, so the iterator must not be advanced as well. The
            // others keep their order, oldest first, which is also the order of their quads.
            it = particles_.erase(it);
            continue;
        }
        move(*it, dt);
        ++it;
    }
    // Once emission has ended, the particles still alive go on moving until they die.
    if (!active_) return;
    const Settings& s = settings_;
    if (s.life.base > 0 && s.totalParticles > 0) {
        // A base life of 2 seconds with 100 particles gives 0.02 seconds for each. A step of 0.05
        // then emits two and carries about 0.01 over to the next update, so the rate does not
        // depend on the frame rate.
        const float interval = s.life.base / float(s.totalParticles);
        emitCarry_ += dt;
        const Affine toParticles = ownToParticleSpace();
        while (emitCarry_ >= interval && getParticleCount() < s.totalParticles) {
            emitCarry_ -= interval;
            emit(toParticles);
        }
        // While the system is full the waiting time would pile up and come out as a burst when
        // particles die; at most one interval is kept.
        if (getParticleCount() >= s.totalParticles) emitCarry_ = std::min(emitCarry_, interval);
    }
    elapsed_ += dt;
    // Checked after emitting, so the update that reaches the duration still emits, and a duration
    // of 0 emits during one update.
    if (s.duration >= 0 && elapsed_ >= s.duration) active_ = false;
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& own) {
    if (particles_.empty()) return;
    // From the particles' space to the world.
    Affine world = Affine::identity();
    if (positionType_ == PositionType::Grouped) world = own.world;
    // Taking the node's own transform off its world transform leaves the parent's, the space in
    // which Relative particles are stored. Free ones are already in world space and keep the
    // identity.
    if (positionType_ == PositionType::Relative) world = own.world * nodeToParentTransform().inverse();
    std::vector<Quad> quads;
    quads.reserve(particles_.size());
    for (const Particle& p : particles_) {
        // emit() and move() keep the channels between 0 and 1, so the rounded values fit a byte;
        // 0.5 becomes 128.
        const Color4B color(uint8_t(std::lround(p.rgba[0] * 255)), uint8_t(std::lround(p.rgba[1] * 255)),
                            uint8_t(std::lround(p.rgba[2] * 255)), uint8_t(std::lround(p.rgba[3] * 255)));
        const float turn = -radians(p.rotation);  // clockwise, as nodes turn
        const Affine placed = world * Affine{std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn),
                                             p.position.x, p.position.y};
        const float half = p.size / 2;
        // The square is centred on the origin before it is placed, so it turns around its own
        // middle.
        quads.push_back(makeQuad(placed, Rect(-half, -half, p.size, p.size), wholeTextureUvs(), tinted(color, own)));
    }
    drawTextured(renderer, *this, texture_, quads, blend_);
}

}  // namespace pf
