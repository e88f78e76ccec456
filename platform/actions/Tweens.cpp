// Timed actions: each reads its start values in onStart and applies its progress in update.
// Progress exactly 1 marks the last update, which sets the exact end value.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/actions/Actions.h"
#include "platform/core/Node.h"

namespace pf {
namespace {

float lerp(float from, float to, float progress) {
    return progress == 1.0f ? to : from + (to - from) * progress;
}

Vec2 lerp(const Vec2& from, const Vec2& to, float progress) {
    return {lerp(from.x, to.x, progress), lerp(from.y, to.y, progress)};
}

uint8_t lerpByte(uint8_t from, int to, float progress) {
    const float value = progress == 1.0f ? static_cast<float>(to) : from + (to - from) * progress;
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Height above the straight path of `jumps` equal hops of `height` at `progress`.
float hopHeight(float progress, float height, unsigned jumps) {
    const float phase = progress * static_cast<float>(jumps);
    const float withinHop = phase - std::floor(phase);
    return height * 4 * withinHop * (1 - withinHop);
}

class Delay final : public Tween {
public:
    explicit Delay(float seconds) : Tween(seconds) {}
    Delay* clone() const override { return copied(new Delay(getDuration())); }
    void update(float) override {}
};

// Moves and jumps to an absolute point.
class PositionTo final : public Tween {
public:
    PositionTo(float seconds, const Vec2& to, float height, unsigned jumps)
        : Tween(seconds), to_(to), height_(height), jumps_(jumps) {}
    PositionTo* clone() const override { return copied(new PositionTo(getDuration(), to_, height_, jumps_)); }

    void update(float progress) override {
        if (progress == 1.0f) {
            getTarget()->setPosition(to_);
            return;
        }
        getTarget()->setPosition(lerp(from_, to_, progress) + Vec2(0, hopHeight(progress, height_, jumps_)));
    }

protected:
    void onStart() override { from_ = getTarget()->getPosition(); }

private:
    Vec2 to_;
    float height_;
    unsigned jumps_;
    Vec2 from_;
};

// Moves and jumps by an offset. Whatever else moved the node since the last update is carried
// along, so several of these can run on one node at once.
class PositionBy final : public Tween {
public:
    PositionBy(float seconds, const Vec2& offset, float height, unsigned jumps)
        : Tween(seconds), offset_(offset), height_(height), jumps_(jumps) {}
    PositionBy* clone() const override { return copied(new PositionBy(getDuration(), offset_, height_, jumps_)); }

    void update(float progress) override {
        Node* node = getTarget();
        base_ += node->getPosition() - lastSet_;
        // At progress 1 the product is the offset itself and the hop height is 0.
        node->setPosition(base_ + offset_ * progress + Vec2(0, hopHeight(progress, height_, jumps_)));
        lastSet_ = node->getPosition();
    }

protected:
    void onStart() override { base_ = lastSet_ = getTarget()->getPosition(); }

private:
    Vec2 offset_;
    float height_;
    unsigned jumps_;
    Vec2 base_;
    Vec2 lastSet_;
};

class FadeTo final : public Tween {
public:
    FadeTo(float seconds, uint8_t to) : Tween(seconds), to_(to) {}
    FadeTo* clone() const override { return copied(new FadeTo(getDuration(), to_)); }
    void update(float progress) override { getTarget()->setOpacity(lerpByte(from_, to_, progress)); }

protected:
    void onStart() override { from_ = getTarget()->getOpacity(); }

private:
    uint8_t to_;
    uint8_t from_ = 0;
};

// Tints to a colour, or by per-component amounts when `relative`.
class Tint final : public Tween {
public:
    Tint(float seconds, int red, int green, int blue, bool relative)
        : Tween(seconds), red_(red), green_(green), blue_(blue), relative_(relative) {}
    Tint* clone() const override { return copied(new Tint(getDuration(), red_, green_, blue_, relative_)); }

    void update(float progress) override {
        getTarget()->setColor({lerpByte(from_.r, toRed_, progress), lerpByte(from_.g, toGreen_, progress),
                               lerpByte(from_.b, toBlue_, progress)});
    }

protected:
    void onStart() override {
        from_ = getTarget()->getColor();
        toRed_ = relative_ ? from_.r + red_ : red_;
        toGreen_ = relative_ ? from_.g + green_ : green_;
        toBlue_ = relative_ ? from_.b + blue_ : blue_;
    }

private:
    int red_, green_, blue_;
    bool relative_;
    Color3B from_;
    int toRed_ = 0, toGreen_ = 0, toBlue_ = 0;
};

// Scales to factors, or multiplies the start scale when `relative`.
class Scale final : public Tween {
public:
    Scale(float seconds, float x, float y, bool relative) : Tween(seconds), x_(x), y_(y), relative_(relative) {}
    Scale* clone() const override { return copied(new Scale(getDuration(), x_, y_, relative_)); }

    void update(float progress) override {
        const Vec2 scale = lerp(from_, to_, progress);
        getTarget()->setScale(scale.x, scale.y);
    }

protected:
    void onStart() override {
        from_ = {getTarget()->getScaleX(), getTarget()->getScaleY()};
        to_ = relative_ ? Vec2(from_.x * x_, from_.y * y_) : Vec2(x_, y_);
    }

private:
    float x_, y_;
    bool relative_;
    Vec2 from_, to_;
};

class Rotate final : public Tween {
public:
    Rotate(float seconds, Vec2 degrees, bool relative) : Tween(seconds), degrees_(degrees), relative_(relative) {}
    Rotate* clone() const override { return copied(new Rotate(getDuration(), degrees_, relative_)); }
    void update(float progress) override {
        const Vec2 angles = lerp(from_, to_, progress);
        getTarget()->setRotationX(angles.x);
        getTarget()->setRotationY(angles.y);
    }

protected:
    void onStart() override {
        from_ = Vec2(getTarget()->getRotationX(), getTarget()->getRotationY());
        to_ = relative_ ? from_ + degrees_ : degrees_;
    }

private:
    Vec2 degrees_;
    bool relative_;
    Vec2 from_, to_;
};

class SkewBy final : public Tween {
public:
    SkewBy(float seconds, const Vec2& degrees) : Tween(seconds), degrees_(degrees) {}
    SkewBy* clone() const override { return copied(new SkewBy(getDuration(), degrees_)); }

    void update(float progress) override {
        const Vec2 skew = lerp(from_, from_ + degrees_, progress);
        getTarget()->setSkewX(skew.x);
        getTarget()->setSkewY(skew.y);
    }

protected:
    void onStart() override { from_ = {getTarget()->getSkewX(), getTarget()->getSkewY()}; }

private:
    Vec2 degrees_;
    Vec2 from_;
};

class Blink final : public Tween {
public:
    Blink(float seconds, unsigned times) : Tween(seconds), times_(times) {}
    Blink* clone() const override { return copied(new Blink(getDuration(), times_)); }

    void update(float progress) override {
        if (progress == 1.0f || times_ == 0) {
            getTarget()->setVisible(originallyVisible_);
            return;
        }
        const float phase = progress * static_cast<float>(times_);
        getTarget()->setVisible(phase - std::floor(phase) >= 0.5f);
    }

protected:
    void onStart() override { originallyVisible_ = getTarget()->isVisible(); }
    // A blink cut short must not leave the node hidden.
    void onStop() override { getTarget()->setVisible(originallyVisible_); }

private:
    unsigned times_;
    bool originallyVisible_ = true;
};

class Animate final : public Tween {
public:
    explicit Animate(Animation animation)
        : Tween(animation.delayPerFrame * static_cast<float>(animation.frames.size() * animation.loops)),
          animation_(std::move(animation)) {}
    Animate* clone() const override { return copied(new Animate(animation_)); }

    void update(float progress) override {
        const size_t slots = animation_.frames.size() * animation_.loops;
        const float reached = std::floor(progress * static_cast<float>(slots));
        const size_t slot = progress == 1.0f ? slots - 1
                                             : static_cast<size_t>(std::clamp(reached, 0.0f, float(slots - 1)));
        if (slot == shownSlot_) return;
        shownSlot_ = slot;
        animation_.access.set(getTarget(), animation_.frames[slot % animation_.frames.size()].get());
    }

protected:
    void onStart() override {
        shownSlot_ = kNoSlot;
        if (animation_.restoreOriginalFrame && animation_.access.get) original_ = animation_.access.get(getTarget());
    }
    void onStop() override {
        if (!original_) return;
        RefPtr<Ref> original = std::move(original_);
        animation_.access.set(getTarget(), original.get());
    }

private:
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    Animation animation_;
    size_t shownSlot_ = kNoSlot;
    RefPtr<Ref> original_;
};

}  // namespace

namespace act {

Tween* delay(float seconds) { return autoreleasedNew<Delay>(seconds); }
Tween* moveTo(float seconds, const Vec2& position) { return autoreleasedNew<PositionTo>(seconds, position, 0.0f, 0u); }
Tween* moveBy(float seconds, const Vec2& offset) { return autoreleasedNew<PositionBy>(seconds, offset, 0.0f, 0u); }

Tween* jumpTo(float seconds, const Vec2& position, float height, unsigned jumps) {
    return autoreleasedNew<PositionTo>(seconds, position, height, jumps);
}

Tween* jumpBy(float seconds, const Vec2& offset, float height, unsigned jumps) {
    return autoreleasedNew<PositionBy>(seconds, offset, height, jumps);
}

Tween* fadeTo(float seconds, uint8_t opacity) { return autoreleasedNew<FadeTo>(seconds, opacity); }
Tween* fadeIn(float seconds) { return fadeTo(seconds, 255); }
Tween* fadeOut(float seconds) { return fadeTo(seconds, 0); }

Tween* tintTo(float seconds, const Color3B& color) {
    return autoreleasedNew<Tint>(seconds, color.r, color.g, color.b, false);
}

Tween* tintBy(float seconds, int16_t red, int16_t green, int16_t blue) {
    return autoreleasedNew<Tint>(seconds, red, green, blue, true);
}

Tween* scaleTo(float seconds, float scale) { return scaleTo(seconds, scale, scale); }
Tween* scaleTo(float seconds, float scaleX, float scaleY) { return autoreleasedNew<Scale>(seconds, scaleX, scaleY, false); }
Tween* scaleBy(float seconds, float factor) { return scaleBy(seconds, factor, factor); }
Tween* scaleBy(float seconds, float factorX, float factorY) { return autoreleasedNew<Scale>(seconds, factorX, factorY, true); }
Tween* rotateTo(float seconds, float degrees) { return rotateTo(seconds, degrees, degrees); }
Tween* rotateTo(float seconds, float degreesX, float degreesY) {
    return autoreleasedNew<Rotate>(seconds, Vec2(degreesX, degreesY), false);
}
Tween* rotateBy(float seconds, float degrees) { return rotateBy(seconds, degrees, degrees); }
Tween* rotateBy(float seconds, float degreesX, float degreesY) {
    return autoreleasedNew<Rotate>(seconds, Vec2(degreesX, degreesY), true);
}
Tween* skewBy(float seconds, float degreesX, float degreesY) { return autoreleasedNew<SkewBy>(seconds, Vec2(degreesX, degreesY)); }
Tween* blink(float seconds, unsigned times) { return autoreleasedNew<Blink>(seconds, times); }

Tween* animate(const Animation& animation) {
    if (animation.frames.empty() || animation.loops == 0 || !animation.access.set) return nullptr;
    return autoreleasedNew<Animate>(animation);
}

}  // namespace act
}  // namespace pf
