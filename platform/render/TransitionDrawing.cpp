#include "platform/render/TransitionDrawing.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Quads.h"
#include "platform/render/Renderer.h"

namespace pf {

namespace {

uint8_t opacityOf(float fraction) { return uint8_t(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255)); }

void drawCover(Renderer& renderer, const Node& source, const Texture* texture, const Size& design, Color4B color) {
    const Quad quad = makeQuad(Affine::identity(), Rect(Vec2(), design), wholeTextureUvs(), color);
    renderer.drawQuads({&source, texture, Sampling::Smooth, nullptr, std::span(&quad, 1)});
}

void drawFade(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing, Scene& incoming,
              const Size& design) {
    Scene& shown = progress < 0.5f ? outgoing : incoming;
    shown.visit(renderer, DrawState{});
    const float cover = progress < 0.5f ? progress * 2 : (1 - progress) * 2;
    drawCover(renderer, shown, nullptr, design, Color4B(transition.color, opacityOf(cover)));
}

void drawCrossFade(Renderer& renderer, float progress, Scene& outgoing, Scene& incoming, const Size& design) {
    outgoing.visit(renderer, DrawState{});
    const PixelRect& screen = renderer.currentViewport();
    renderer.beginTarget(std::max(screen.width, 1), std::max(screen.height, 1), Rect(Vec2(), design));
    incoming.visit(renderer, DrawState{});
    Image picture = renderer.endTarget();
    RefPtr<Texture> texture(Texture::createWithPixels(picture.width, picture.height, std::move(picture.rgba)));
    if (texture) drawCover(renderer, incoming, texture.get(), design, Color4B(Color3B::white(), opacityOf(progress)));
}

}  // namespace

void drawTransition(Renderer& renderer, const Transition& transition, float progress, Scene& outgoing,
                    Scene& incoming, const Size& designSize) {
    if (transition.kind == TransitionKind::Fade) {
        drawFade(renderer, transition, progress, outgoing, incoming, designSize);
    } else {
        drawCrossFade(renderer, progress, outgoing, incoming, designSize);
    }
}

}  // namespace pf
