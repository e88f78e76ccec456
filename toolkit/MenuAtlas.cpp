#include "toolkit/MenuAtlas.h"

#include "platform/graphics/SpriteFrame.h"

namespace menuAtlas {

void load() { pf::SpriteFrameCache::instance().addSpriteFramesWithFile(kFile); }

pf::Texture* texture() {
    const pf::SpriteFrame* frame = pf::SpriteFrameCache::instance().getSpriteFrame("frame/1.png");
    return frame ? frame->getTexture() : nullptr;
}

}  // namespace menuAtlas
