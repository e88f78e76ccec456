/*
 * Runs callbacks for menu items and keeps what an item shows in step with its enabled and selected
 * flags. Those flags change only in select, unselect and setEnabled, which ignore calls that
 * change nothing and otherwise end in the virtual updateLook. The image item answers by making one
 * child visible, the label item by recolouring its child. Replacing an image or label runs
 * updateLook again, so the newcomer matches the current state.
 */
#include "platform/input/MenuItem.h"

namespace pf {

// ---- MenuItem ----

// Items pass the colour and opacity they get from their menu on to their images and labels.
MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    item->setCallback(std::move(callback));
    item->autorelease();
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keepAlive(this);
    // A copy, so a callback may replace itself while it runs.
    Callback callback = callback_;
    callback(this);
}

void MenuItem::select() {
    if (!enabled_ || selected_) return;
    selected_ = true;
    updateLook();
}

void MenuItem::unselect() {
    if (!selected_) return;
    selected_ = false;
    updateLook();
}

void MenuItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is cleared here rather than through unselect, so updateLook runs once, with both
    // flags settled.
    if (!enabled_) selected_ = false;
    updateLook();
}

// ---- ImageMenuItem ----

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new ImageMenuItem();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(callback));
    item->autorelease();
    return item;
}

ImageMenuItem* ImageMenuItem::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

void ImageMenuItem::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Only the normal image sets the size; null makes it zero. This also runs when replaceImage
    // returned early for the same image, so setting it again picks up a size that has changed
    // since.
    setContentSize(image ? image->getContentSize() : Size());
}

void ImageMenuItem::setSelectedImage(Node* image) { replaceImage(selected_, image); }

void ImageMenuItem::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void ImageMenuItem::replaceImage(RefPtr<Node>& slot, Node* image) {
    if (slot.get() == image) return;
    // An image that has meanwhile moved to another parent stays there. The slot still holds its
    // reference during the removal, so the old image lives until the slot is overwritten.
    if (slot && slot->getParent() == this) removeChild(slot.get(), true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    updateLook();
}

void ImageMenuItem::updateLook() {
    Node* shown = normal_.get();
    // Here selected_ is the image, while isSelected() reads the base class flag. A disabled item
    // without a disabled image ends up with the normal one, because disabling has already cleared
    // the selection.
    if (!isEnabled() && disabled_) shown = disabled_.get();
    else if (isSelected() && selected_) shown = selected_.get();
    for (Node* image : {normal_.get(), selected_.get(), disabled_.get()})
        if (image) image->setVisible(image == shown);
}

// ---- LabelMenuItem ----

LabelMenuItem* LabelMenuItem::create(Node* label, Callback callback) {
    auto* item = new LabelMenuItem();
    item->setLabel(label);
    item->setCallback(std::move(callback));
    item->autorelease();
    return item;
}

void LabelMenuItem::setLabel(Node* label) {
    if (label_.get() == label) return;
    if (label_) {
        // A label that leaves while greyed takes its own colour with it, since it may be shown
        // elsewhere.
        if (showingDisabled_) label_->setColor(labelColor_);
        if (label_->getParent() == this) removeChild(label_.get(), true);
    }
    label_ = label;
    // The new label arrives in its own colour. With the flag left true, updateLook on a disabled
    // item would see no change and leave the label undimmed.
    showingDisabled_ = false;
    setContentSize(label ? label->getContentSize() : Size());
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
        addChild(label);
    }
    updateLook();
}

void LabelMenuItem::setDisabledColor(const Color3B& color) {
    disabledColor_ = color;
    if (showingDisabled_ && label_) label_->setColor(disabledColor_);
}

void LabelMenuItem::updateLook() {
    bool disabled = !isEnabled();
    // Acting only on a change protects the saved colour: a second pass while disabled would store
    // the disabled colour as the label's own.
    if (!label_ || disabled == showingDisabled_) return;
    showingDisabled_ = disabled;
    if (disabled) {
        labelColor_ = label_->getColor();
        label_->setColor(disabledColor_);
    } else {
        label_->setColor(labelColor_);
    }
}

}  // namespace pf
