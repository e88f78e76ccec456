// Items of a Menu: a plain callback item, an item that shows images, and an item that wraps a
// label. The menu selects an item while a touch is on it and activates it on release.
#pragma once

#include <functional>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"

namespace pf {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;

    // An item with no look of its own; give it a content size to make it tappable.
    static MenuItem* create(Callback callback = {});

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Runs the callback when the item is enabled. The item stays alive until the callback
    // returns, even if the callback removes it.
    virtual void activate();

    // The menu calls these while a touch goes on and off the item; a disabled item is never
    // selected.
    void select();
    void unselect();
    bool isSelected() const { return selected_; }

    // Disabling unselects the item.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

protected:
    MenuItem();
    // Lets the look follow the enabled and selected states.
    virtual void updateLook() {}

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Shows one of up to three images, each any node: the selected image while selected, the
// disabled image while disabled, otherwise the normal image (also when the wanted one is
// missing). The images become children anchored at the item's bottom-left corner, and the
// item takes the normal image's content size.
class ImageMenuItem : public MenuItem {
public:
    static ImageMenuItem* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                 Callback callback = {});
    static ImageMenuItem* create(Node* normal, Node* selected, Callback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

protected:
    ImageMenuItem() = default;
    void updateLook() override;

private:
    void replaceImage(RefPtr<Node>& slot, Node* image);

    RefPtr<Node> normal_;
    RefPtr<Node> selected_;
    RefPtr<Node> disabled_;
};

// Wraps a label (any node) anchored at its bottom-left corner; the item takes the label's
// content size when the label is set. While disabled the label is drawn in the disabled colour,
// and gets its own colour back when enabled again.
class LabelMenuItem : public MenuItem {
public:
    static constexpr Color3B kDefaultDisabledColor{126, 126, 126};

    static LabelMenuItem* create(Node* label, Callback callback = {});

    void setLabel(Node* label);
    Node* getLabel() const { return label_.get(); }
    void setDisabledColor(const Color3B& color);

protected:
    LabelMenuItem() = default;
    void updateLook() override;

private:
    RefPtr<Node> label_;
    Color3B disabledColor_ = kDefaultDisabledColor;
    Color3B labelColor_;
    bool showingDisabled_ = false;
};

}  // namespace pf
