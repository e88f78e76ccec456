/*
 * Keeps no pointer of its own: both functions go to the engine's shared frame cache, so the
 * texture is looked up afresh on each call.
 */
#include "toolkit/MenuAtlas.h"

#include "platform/graphics/SpriteFrame.h"
#include "toolkit/SystemFiles.h"

namespace menuAtlas {

void load() { pf::SpriteFrameCache::instance().addSpriteFramesWithFile(sysfile::kMenuAtlas); }

pf::Texture* texture() {
    const pf::SpriteFrame* frame = pf::SpriteFrameCache::instance().getSpriteFrame("frame/1.png");
    return frame ? frame->getTexture() : nullptr;
}

}  // namespace menuAtlas
