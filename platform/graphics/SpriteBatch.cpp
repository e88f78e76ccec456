/*
 * Keeps a node's children to sprites that show the batch's own texture. Both addChild overloads
 * ask accepts first and leave a refused child out. The batch holds a reference on the texture from
 * create until its destructor.
 */
#include "platform/graphics/SpriteBatch.h"

#include "platform/services/Log.h"
#include "platform/graphics/Sprite.h"

namespace pf {

SpriteBatch* SpriteBatch::create(Texture* texture, size_t capacity) {
    if (!texture) return nullptr;
    auto* batch = new SpriteBatch();
    texture->retain();
    batch->texture_ = texture;
    batch->capacity_ = capacity;
    batch->autorelease();
    return batch;
}

SpriteBatch* SpriteBatch::create(const std::string& fileName, size_t capacity) {
    // A failed load passes null on, and the other overload answers it with null.
    return create(TextureCache::instance().addImage(fileName), capacity);
}

SpriteBatch::~SpriteBatch() {
    if (texture_) texture_->release();
}

void SpriteBatch::addChild(Node* child, int localZOrder, int tag) {
    if (accepts(child)) Node::addChild(child, localZOrder, tag);
}

void SpriteBatch::addChild(Node* child, int localZOrder, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZOrder, name);
}

bool SpriteBatch::accepts(Node* child) const {
    // The cast also gives null for a null child, so that is refused like any other node.
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getTexture() == texture_) return true;
    Log::write("sprite batch refuses a child that is not a sprite of its texture:%s",
               texture_->getPath().c_str());
    return false;
}

}  // namespace pf
