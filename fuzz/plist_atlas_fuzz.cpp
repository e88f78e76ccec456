// The property-list atlas reader on any bytes, as the sample menu atlas beside its picture; the
// frames it keeps are looked up and the cache forgets them again, so every input is read afresh.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzPackage.h"
#include "platform/core/Ref.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::FuzzPackage package("SYSTEM/image/textureatlas");
    package.write("SYSTEM/image/textureatlas/menu1.plist", std::string_view(reinterpret_cast<const char*>(data), size));
    pf::ScopedAutoreleasePool pool;  // what the reader makes is let go at once
    pf::SpriteFrameCache& frames = pf::SpriteFrameCache::instance();
    if (frames.addSpriteFramesWithFile("SYSTEM/image/textureatlas/menu1.plist")) {
        for (const char* name : {"background/line_64x64.png", "balloon/base.png", "cursor.png"}) {
            if (const pf::SpriteFrame* frame = frames.getSpriteFrame(name)) frame->getTexture()->getPixels();
        }
    }
    frames.removeAll();
    pf::TextureCache::instance().removeAllTextures();
    pf::Log::clear();
    return 0;
}
