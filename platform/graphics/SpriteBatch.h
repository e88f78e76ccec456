// A node whose children are sprites of one texture, so they can be drawn in one go.
//
// Only sprites of the batch's texture are taken as children; anything else is refused with a
// log line, because it could not be drawn from that texture.
#pragma once

#include <string>

#include "platform/core/Node.h"
#include "platform/graphics/Texture.h"

namespace pf {

class SpriteBatch : public Node {
public:
    // `capacity` is how many sprites to make room for ahead of time. Null without a texture.
    static SpriteBatch* create(Texture* texture, size_t capacity);
    // The image file through the texture cache; null when it cannot be loaded.
    static SpriteBatch* create(const std::string& fileName, size_t capacity);
    ~SpriteBatch() override;

    Texture* getTexture() const { return texture_; }
    size_t getCapacity() const { return capacity_; }

    void addChild(Node* child, int localZOrder = 0, int tag = kNoTag) override;
    void addChild(Node* child, int localZOrder, const std::string& name);

protected:
    SpriteBatch() = default;

private:
    bool accepts(Node* child) const;

    Texture* texture_ = nullptr;
    size_t capacity_ = 0;
};

}  // namespace pf
