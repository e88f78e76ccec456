// The full-screen window of a chat-style talk: a title bar, a list of message cells (the
// speaker's icon and name over a balloon or a picture, on the left or the right, with a read
// mark beside right-hand balloons), spacers under the newest cell (the typing indicator, or room
// kept free for choice panels), and a bottom band with one end button.
//
// The window knows nothing of the conversation: the field scene makes it, appends its cells,
// sets its title and read marks, and enables the end button for the end of the talk. A tap on
// the window (a touch that has not moved more than kTapSlop from where it began) runs the tap
// call-back while no end call-back is set; once one is, only the end button goes on. The window
// claims every touch that reaches it, except while `isWaiting` says no line waits for a tap and
// no end call-back is set: then touches pass to the field below, so a message shown between two
// talk lines can be read on. The list scrolls under a drag without swallowing it.
//
// It opens by growing from nothing in kOpenSeconds; cells made meanwhile pop in once it has
// opened. It closes by being removed from its parent.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Scene.h"

namespace pf {
class Label;
class ListView;
class MenuItem;
class Sprite;
class Touch;
}  // namespace pf

class Window;

class TalkWindow : public pf::ColorLayer {
public:
    static constexpr int TAG_SPACER = 10;     // list items that are no cell
    static constexpr int TAG_READ_MARK = 2;   // in a right-hand cell
    static constexpr int TAG_TITLE_ICON = 1;  // in the title bar's content layer
    static constexpr int TAG_TITLE_LABEL = 2;
    static constexpr float kBandHeight = 100;
    static constexpr float kTitleBarHeight = 40;
    static constexpr float kTapSlop = 20;
    static constexpr float kOpenSeconds = 0.1f;
    static constexpr float kPopSeconds = 0.1f;  // a cell's content and icon, the typing indicator
    static constexpr const char* kBalloonPointer = "talk/balloon_left.png";

    // Null when the window cannot be made.
    static TalkWindow* create(std::function<void()> onTap);
    bool init();

    // The side a cell stands on: the speaker's icon at that edge, the balloon or picture beside it.
    enum class Side { Left, Right };
    // What a cell shows; the tag names it for `setRead`.
    struct CellContent {
        std::string icon;
        std::string name;
        std::string image;
        std::string text;
        std::string tag;
    };
    // A cell for the list (not yet in it): the text in a balloon, else the picture; null when
    // both are empty, or when the icon or the picture cannot be loaded. A right-hand cell has a
    // read mark. An asynchronous cell shows at once, the others pop in.
    pf::Node* createCell(const CellContent& shown, Side side, bool asynchronous);
    // An empty title or icon leaves what shows.
    void setTitle(const std::string& icon, const std::string& title);
    // Every cell named by the tag that has a read mark shows the text as its mark.
    void setRead(const std::string& tag, const std::string& read);
    void setEnabledEndButton(bool enabled);
    // The end button pops: at once to 1.5 times its size, back in 0.5 s.
    void runActionEndButton();

    // Spacers at the end of the list; each scrolls the list to its end.
    void setPaddingHeight(float height);
    // The typing indicator standing on a 20-point gap.
    void setPaddingWaiting();
    // The indicator's room, with nothing showing.
    void setPaddingNoneImage();
    // Every spacer goes; cells stay.
    void removePadding();

    bool onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch& touch);

    pf::ListView* listView = nullptr;
    Window* titleBar = nullptr;
    pf::Sprite* endIcon = nullptr;
    pf::Label* endLabel = nullptr;
    pf::MenuItem* endItem = nullptr;
    std::function<void()> onTap;
    std::function<void()> onEnd;
    // Whether a line of the talk waits for a tap; unset: always.
    std::function<bool()> isWaiting;
    bool isBacklogAppend = true;  // the talk writes its lines into the backlog
    bool isTapping = false;
    float openTime = 0;  // kOpenSeconds while the window opens, then 0
    pf::Size size;

protected:
    TalkWindow() = default;

private:
    void addBottomBand();
    void addTalkArea();
    void addTitleBar(pf::Node& talkArea);
    void addListView();
    void pushSpacer(pf::Node* spacer);
    // The balloon of the text in the side's colours; its content size is the balloon's.
    pf::Node* createBalloon(const std::string& text, bool right) const;
    // The icon at the side's edge under the cell's top, the name beside it, the content inset
    // from the edge; the right side mirrors the left.
    void layOutCell(pf::Node& icon, pf::Node& name, pf::Node& content, bool right, float height) const;
    void addReadMark(pf::Node& cell, const pf::Node& content) const;
    // Shows the content and the icon after the window has opened: the content grows from
    // nothing, the icon slides in from a quarter of its width outside.
    void popIn(pf::Node& content, pf::Node& icon, bool right) const;
    void runEndCallback();

    int spacerCount = 0;  // spacers in the list, all at its end
};
