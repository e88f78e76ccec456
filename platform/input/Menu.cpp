/*
 * Tracks a single touch from press to release and keeps the item under it selected. The menu's own
 * touch listener forwards the four phases to virtual methods, which find the item with itemAt and
 * change the selection through selectItem. Release, cancellation, disabling and leaving the scene
 * all end in stopTracking, so no item stays selected. The listener is registered on entering.
 */
#include "platform/input/Menu.h"

#include "platform/core/Director.h"

namespace pf {

namespace {

// Moves the node so that its bounding box starts at `origin`, whatever its anchor and scale.
void placeBoundingBoxAt(Node* node, const Vec2& origin) {
    // Moving the node shifts its box by the same amount: a box at (10, 20) wanted at (-15, 5)
    // moves the position by (-25, -15).
    node->setPosition(node->getPosition() + (origin - node->getBoundingBox().origin));
}

}  // namespace

Menu::Menu() : listener_(TouchListener::create()) {
    Director& director = Director::instance();
    Size screen = director.getVisibleSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(screen);
    // With the anchor ignored, this puts the menu's origin at the middle of the visible area, so
    // aligned items, centred on that origin, appear mid-screen.
    setPosition(director.getVisibleOrigin() + Vec2(screen.width / 2, screen.height / 2));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    listener_->setSwallowTouches(true);
    // Captures a plain pointer; a counted one would let the menu and its listener keep each other
    // alive.
    listener_->onBegan = [this](const Touch& touch) { return onTouchBegan(touch); };
    listener_->onMoved = [this](const Touch& touch) { onTouchMoved(touch); };
    listener_->onEnded = [this](const Touch& touch) { onTouchEnded(touch); };
    listener_->onCancelled = [this](const Touch& touch) { onTouchCancelled(touch); };
}

Menu::~Menu() {
    // Normally gone with the cleanup already; a menu freed without one must not leave it behind.
    if (listener_->isRegistered()) Director::instance().getEventDispatcher().removeTouchListener(listener_.get());
}

Menu* Menu::create() {
    auto* menu = new Menu();
    menu->autorelease();
    return menu;
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    menu->addItems(items);
    return menu;
}

void Menu::addItems(const std::vector<MenuItem*>& items) {
    // Orders restart at 0 on each call, so items from a second call share orders with the first
    // ones.
    for (size_t i = 0; i < items.size(); ++i) addChild(items[i], static_cast<int>(i));
}

std::vector<MenuItem*> Menu::getItems() const {
    std::vector<MenuItem*> items;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) items.push_back(item);
    return items;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) stopTracking();
}

void Menu::alignItemsVertically(float padding) {
    std::vector<MenuItem*> items = getItems();
    if (items.empty()) return;
    // The empty check above matters, as size() - 1 is unsigned and would wrap. Heights 40 and 60
    // with padding 5 give 105: the first box spans 12.5 to 52.5, the second -52.5 to 7.5.
    float height = padding * static_cast<float>(items.size() - 1);
    for (MenuItem* item : items) height += item->getBoundingBox().size.height;
    float top = height / 2;
    for (MenuItem* item : items) {
        Size box = item->getBoundingBox().size;
        placeBoundingBoxAt(item, Vec2(-box.width / 2, top - box.height));
        top -= box.height + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    std::vector<MenuItem*> items = getItems();
    if (items.empty()) return;
    float width = padding * static_cast<float>(items.size() - 1);
    for (MenuItem* item : items) width += item->getBoundingBox().size.width;
    float left = -width / 2;
    for (MenuItem* item : items) {
        Size box = item->getBoundingBox().size;
        placeBoundingBoxAt(item, Vec2(left, -box.height / 2));
        left += box.width + padding;
    }
}

MenuItem* Menu::itemAt(const Vec2& scenePoint) const {
    Vec2 local = convertToNodeSpace(scenePoint);
    std::vector<Node*> children = sortedChildren();
    // Walks backwards so that the child drawn last is tested first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isEnabled() && item->isVisibleInTree() && item->getBoundingBox().contains(local))
            return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    // Registered here rather than at creation so that a menu cleaned up and added again still hears touches.
    if (!listener_->isRegistered()) Director::instance().getEventDispatcher().addTouchListener(listener_.get(), this);
}

void Menu::onExit() {
    // Once the node stops running, the dispatcher no longer delivers the end of a touch. Tracking
    // left on would make onTouchBegan refuse touches after the menu is entered again.
    stopTracking();
    Node::onExit();
}

bool Menu::onTouchBegan(const Touch& touch) {
    if (!enabled_ || tracking_) return false;
    MenuItem* item = itemAt(touch.getLocation());
    if (!item) return false;
    tracking_ = true;
    trackedTouchId_ = touch.getId();
    selectItem(item);
    return true;
}

void Menu::onTouchMoved(const Touch& touch) {
    if (isTrackedTouch(touch)) selectItem(itemAt(touch.getLocation()));
}

void Menu::onTouchEnded(const Touch& touch) {
    if (!isTrackedTouch(touch)) return;
    // The reference keeps the item alive if its action removes it from the menu. Tracking stops
    // first, so the action finds the menu idle and the item unselected.
    RefPtr<MenuItem> chosen(itemAt(touch.getLocation()));
    stopTracking();
    if (chosen) chosen->activate();
}

void Menu::onTouchCancelled(const Touch& touch) {
    if (isTrackedTouch(touch)) stopTracking();
}

void Menu::selectItem(MenuItem* item) {
    // Moves within one item end here, so select runs once on entering it.
    if (selected_.get() == item) return;
    if (selected_) selected_->unselect();
    selected_ = item;
    if (item) item->select();
}

void Menu::stopTracking() {
    tracking_ = false;
    selectItem(nullptr);
}

}  // namespace pf
