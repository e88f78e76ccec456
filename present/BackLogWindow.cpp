/*
 * Keeps a capped history of what the running game has shown and builds a scrolling window from it.
 * addBacklog only appends to the game's backlog vector; nothing is drawn until create runs init,
 * which sets up the list and hands the vector to listEntries. That passes each entry to createCell
 * together with its two neighbours, because separators and some backgrounds depend on what stands
 * beside an entry. createCell takes its width from listView, so the list has to exist before a
 * cell is built.
 */
#include "present/BackLogWindow.h"

#include <algorithm>

#include "data/RunningGame.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/widgets/ListView.h"
#include "present/WindowList.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"
#include "text/TagString.h"

namespace {

using Kind = STRUCT_BACKLOG::Type;

// A message style in the window's own colour gets no cell background of its own.
constexpr pf::Color3B kWindowColor = CF::kDarkColor;
constexpr uint8_t kWindowOpacity = 220;
constexpr float kBottomBarHeight = 100;

const pf::Vec2 kScrollBarCorner{3, 3};

constexpr float kCellHeight = 90;   // the least height of a cell
constexpr float kTextRoom = 14;     // above the text's top, and added to its height
constexpr float kTalkTextTop = 16;  // leaves room for the speaker's name above the text
constexpr float kTextLeft = 8;
constexpr float kFontSize = 64;
constexpr float kLineHeight = 84;
// Applied to text of size 64 this gives about 10.4 units, which fits in the 16 that kTalkTextTop
// leaves free.
constexpr float kNameScale = 0.1625f;
constexpr const char* kTalkNameEnd = ":\n";

constexpr pf::Color4B kPanelColor{CF::kDarkColor, 240};
constexpr float kPanelHeight = 44;
constexpr float kOptionPanelInset = 32;      // an option's panel is this much narrower than the cell
constexpr float kButtonPanelPadding = 40;    // a jump button's panel is this much wider than its text
constexpr float kButtonImageRightGap = 2;
constexpr const char* kImageExtension = ".png";

constexpr const char* kScanLineTile = "background/line_64x64.png";
constexpr pf::Color4B kScanLineColor{0, 0, 0, 16};

// The content size leaves out the node's own scale: a label 400 wide at scale 0.25 takes up only
// 100 in its cell.
pf::Size shownSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

// A value other than CENTER or RIGHT ends up as left.
pf::TextAlign textAlign(int alignment) {
    if (alignment == STRUCT_BACKLOG::CENTER) return pf::TextAlign::Center;
    if (alignment == STRUCT_BACKLOG::RIGHT) return pf::TextAlign::Right;
    return pf::TextAlign::Left;
}

pf::Label* entryLabel(const STRUCT_BACKLOG& entry) {
    pf::Label* label = pf::Label::createWithTTF(entry.text, entry.font, kFontSize, {}, pf::TextAlign::Left,
                                                pf::TextVAlign::Top);
    label->setLineHeight(kLineHeight);
    label->setScale(entry.scale);
    label->setTextColor(pf::Color4B(entry.textColor, 255));
    // Left-aligned text is placed by its top left corner, other text by its middle, so the same
    // setPosition call means a different point for each.
    label->setAnchorPoint(entry.alignment == STRUCT_BACKLOG::LEFT ? pf::Vec2(0, 1) : pf::Vec2(0.5f, 0.5f));
    return label;
}

// The framed panel an option or a jump button stands on, in the entry's colours.
void addPanel(pf::Node& cell, const STRUCT_BACKLOG& entry, const pf::Size& size, float x) {
    Window* panel = Window::create(kPanelColor, size.width, size.height, Window::FRAME_THIN);
    if (!panel) return;
    panel->backgroundLayer->setColor(entry.windowColor);
    panel->setFrameColor(entry.frameColor);
    // Reads the cell's height, so the cell must have its final size by now. In a cell 90 high a
    // panel of 44 stands at 45 - 22 = 23.
    panel->setPosition(x, cell.getContentSize().height / 2 - size.height / 2);
    cell.addChild(panel);
}

// Works out the frame's thickness from a temporary PARAM, because the caller needs it for the
// panel's x before the panel exists.
float panelFrameInset(const pf::Size& size) {
    Window::PARAM param;
    param.setFrame(Window::FRAME_THIN, size);
    return float(param.border + param.margin);
}

// The picture of a jump button whose text names one; null for a text or a picture that cannot
// be loaded, which then shows as text.
SheetAnimation* buttonImage(const STRUCT_BACKLOG& entry) {
    // The extension counts anywhere in the text, not just at its end.
    if (entry.text.find(kImageExtension) == std::string::npos) return nullptr;
    SheetAnimation* image = SheetAnimation::create(entry.text);
    if (image && image->isReady) image->runAnimation();
    return image;
}

}  // namespace

void BackLogWindow::addBacklog(const std::string& text, int type, const std::string& font, float scale,
                               const pf::Color3B& textColor, const pf::Color3B& windowColor,
                               const pf::Color3B& frameColor, int alignment) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    auto& backlog = game->backlog;
    backlog.push_back({text, font, textColor, scale, windowColor, frameColor, type, alignment});
    // The subtraction is signed because an unsigned one would wrap to a huge number while the
    // history is shorter than the limit, and the erase would then run past the end.
    const auto excess = static_cast<std::ptrdiff_t>(backlog.size()) - STRUCT_BACKLOG::MAX_ENTRIES;
    if (excess > 0) backlog.erase(backlog.begin(), backlog.begin() + excess);
}

BackLogWindow* BackLogWindow::create() {
    // The constructor and init are protected, so both are reached from inside this member function
    // and handed to make.
    return make(new (std::nothrow) BackLogWindow(), [](BackLogWindow& w) { return w.init(); });
}

bool BackLogWindow::init() {
    if (!initWindow({kWindowColor, kWindowOpacity}, BottomBar::Black)) return false;
    const pf::Size visible = getContentSize();
    // The window behind the list claims every touch; the list only watches them.
    listView = windowList::create({visible.width, visible.height - kBottomBarHeight}, kScrollBarCorner);
    // The list fills the space above the bottom bar: in a window 568 high it is 468 high and
    // starts at y 100.
    listView->setPosition(0, kBottomBarHeight);
    addChild(listView);

    if (const STRUCT_CURRENT_GAME_SET* game = runningGame()) listEntries(game->backlog);
    // Comes after the cells are in, since an empty list has no end to jump to.
    listView->jumpToEnd();
    return true;
}

// noEntry stands in beyond both ends. Of three entries, the first gets noEntry as previous and the
// last gets it as next. Both sides of each conditional are const objects of one type, so the
// references bind without copying an entry.
void BackLogWindow::listEntries(const std::vector<STRUCT_BACKLOG>& backlog) {
    const STRUCT_BACKLOG noEntry;
    for (size_t k = 0; k < backlog.size(); ++k) {
        const STRUCT_BACKLOG& next = k + 1 < backlog.size() ? backlog[k + 1] : noEntry;
        const STRUCT_BACKLOG& previous = k > 0 ? backlog[k - 1] : noEntry;
        listView->pushBackItem(createCell(backlog[k], next, previous));
    }
}

pf::Node* BackLogWindow::createCell(const STRUCT_BACKLOG& entry, const STRUCT_BACKLOG& next,
                                    const STRUCT_BACKLOG& previous) const {
    const bool hasNext = next.type != Kind::NONE;
    const bool hasPrevious = previous.type != Kind::NONE;
    const int nextKind = hasNext ? next.type : entry.type;
    const int previousKind = hasPrevious ? previous.type : entry.type;
    const pf::Color3B previousColor = hasPrevious ? previous.windowColor : entry.windowColor;

    const float width = listView->getViewSize().width;
    pf::Node* cell = pf::Node::create();
    // Starts fully transparent; the branches of the switch decide whether the colour shows.
    pf::ColorLayer* background = pf::ColorLayer::create(pf::Color4B(entry.windowColor, 0), width, kCellHeight);
    cell->addChild(background);
    pf::ColorLayer* separator = pf::ColorLayer::create(pf::Color4B(CF::kTextColor, 255), width, 1);
    cell->addChild(separator);
    pf::Label* label = entryLabel(entry);
    // Order 1 keeps the text above the panel that addPanel adds later.
    cell->addChild(label, 1);

    // Text shown 120 high makes a cell of 134; text of 60 would need only 74, so the cell stays at
    // 90.
    float height = std::max(kCellHeight, shownSize(*label).height + kTextRoom);
    SheetAnimation* image = entry.type == Kind::JUMP_BUTTON ? buttonImage(entry) : nullptr;
    if (image) height = std::max(height, image->getContentSize().height + kTextRoom);
    // Must be set before the switch, because addPanel reads the cell's size.
    cell->setContentSize({width, height});
    background->setContentSize({width, height});
    const pf::Vec2 centre(width / 2, height / 2);

    // Messages and talk lines keep the window's colour unless their style has its own.
    auto ownBackground = [&] {
        background->setOpacity(entry.windowColor == kWindowColor ? 0 : 255);
    };
    // An option or a jump button stands in the colour of what came before it.
    auto chosenBackground = [&] {
        background->setColor(previousColor);
        background->setOpacity(255);
        // The line appears when the kinds on either side differ: an option between two messages
        // has none, one between a message and a telop has one.
        separator->setVisible(nextKind != previousKind);
    };
    switch (entry.type) {
        case Kind::MESSAGE:
            ownBackground();
            separator->setVisible(nextKind == Kind::TELOP);
            // In a cell stretched by its text, the top lies 14 below the upper edge and the text
            // ends exactly at the lower one.
            label->setPosition(kTextLeft, height - kTextRoom);
            break;
        case Kind::TELOP: {
            background->setOpacity(255);
            separator->setVisible(nextKind == Kind::MESSAGE);
            label->setHorizontalAlignment(textAlign(entry.alignment));
            const pf::Size text = shownSize(*label);
            // A left-aligned block is centred as a whole.
            label->setPosition(entry.alignment == STRUCT_BACKLOG::LEFT
                                   ? pf::Vec2(centre.x - text.width / 2, centre.y + text.height / 2)
                                   : centre);
            break;
        }
        case Kind::CHOICE:
            chosenBackground();
            label->setPosition(centre);
            // In a list 320 wide the panel is 288 wide at x 16, which leaves 16 free on each side.
            addPanel(*cell, entry, {width - kOptionPanelInset, kPanelHeight}, kOptionPanelInset / 2);
            break;
        case Kind::JUMP_BUTTON:
            chosenBackground();
            if (image) {
                // The label holds the picture's file name, so it is shrunk to nothing instead of
                // being shown.
                label->setScale(0);
                image->setPosition(width - image->getContentSize().width / 2 - kButtonImageRightGap, centre.y);
                cell->addChild(image);
            } else {
                const pf::Size panel(shownSize(*label).width + kButtonPanelPadding, kPanelHeight);
                // Moved right by the frame's thickness, so the right frame lies past the cell's
                // edge. With a list of 320, a panel of 140 and an inset of 4, x is 184 and the
                // text's middle 254.
                const float x = width - panel.width + panelFrameInset(panel);
                addPanel(*cell, entry, panel, x);
                label->setPosition(x + panel.width / 2, centre.y);
            }
            break;
        case Kind::TALK: {
            ownBackground();
            separator->setVisible(nextKind == Kind::TELOP);
            const pf::Vec2 textTop(kTextLeft, height - kTalkTextTop);
            // Speaker and speech share one string, parted by the colon and line break. The cell's
            // height was measured while the label still held both, so the speaker's line is
            // already counted in it.
            label->setString(CF::eraseTagLeft(entry.text, kTalkNameEnd));
            label->setPosition(textTop);
            pf::Label* name = CF::createLabel(CF::eraseTagRight(entry.text, kTalkNameEnd), kFontSize);
            name->setScale(kNameScale);
            // The name stands on the point from which the speech hangs down, so the two meet there
            // without overlapping.
            name->setAnchorPoint({0, 0});
            name->setPosition(textTop);
            name->setTextColor(label->getTextColor());
            cell->addChild(name, 1);
            break;
        }
        default:
            break;
    }

    BackGround* scanLines = BackGround::createAtlas(pf::Rect({0, 0}, {width, height}));
    // As a child of the background, the pattern stays beneath the text and panels.
    background->addChild(scanLines);
    scanLines->drawTiles(kScanLineTile, 1.0f, kScanLineColor);
    return cell;
}

// The flag is read only at closing, so whoever opens the window can set it after create has
// returned.
void BackLogWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
