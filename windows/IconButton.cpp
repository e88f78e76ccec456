/*
 * Builds a menu item from two white layers of the icon's size, one fully transparent and one at
 * about half opacity, and places it at the icon's own position.
 */
#include "windows/IconButton.h"

#include "platform/core/Scene.h"

namespace {

constexpr uint8_t kPressedOpacity = 128;

pf::ColorLayer* veil(const pf::Size& size, uint8_t opacity) {
    return pf::ColorLayer::create({255, 255, 255, opacity}, size.width, size.height);
}

}  // namespace

pf::MenuItem* windowbar::createIconButton(const pf::Node& icon, const pf::MenuItem::Callback& callback) {
    const pf::Size& size = icon.getContentSize();
    pf::MenuItem* button = pf::ImageMenuItem::create(veil(size, 0), veil(size, kPressedOpacity), callback);
    button->setPosition(icon.getPosition());
    return button;
}
