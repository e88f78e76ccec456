// The menu sprite atlas: window frames, icons, tiles, balloons and stars of every screen.
#pragma once

namespace pf {
class Texture;
}

namespace menuAtlas {

// Puts the atlas into the sprite-frame cache; an atlas already there is not read again.
void load();
// The atlas texture, known by the frame "frame/1.png" that every atlas of the game holds; null
// when the cache has no such frame.
pf::Texture* texture();

}  // namespace menuAtlas
