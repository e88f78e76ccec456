/*
 * Opens game windows on a field scene, acts on them by touch, and records the script lines that
 * run meanwhile. The scene's runLine hook passes each line to takeLine, which traces it and
 * decides whether the script stops there. The opening methods return what window() finds
 * afterwards, and the finders start from that node unless given a root. Running a script or
 * opening a window needs the scene from enter, because those methods use field() without a check.
 */
#include "tests/support/WindowHarness.h"

#include <cstdlib>
#include <functional>

#include "data/MapMenus.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/EventDispatcher.h"
#include "script/KeywordTable.h"
#include "toolkit/Labels.h"
#include "windows/GameWindow.h"

namespace testenv {

namespace {

constexpr const char* kOpenMark = "#窓";
constexpr const char* kWaitMark = "#wait";
constexpr float kBarIconY = 75;

// rfind from position 0 can match only at the start, so the rest of the text is not searched.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Depth first in drawing order; stops when `visit` answers true.
bool walk(pf::Node* node, const std::function<bool(pf::Node&)>& visit) {
    // Lets the finders run with no window open: they then find nothing.
    if (!node) return false;
    if (visit(*node)) return true;
    // Holds its own list of pointers, so a visit that reorders the children does not upset the
    // loop; the nodes themselves must stay alive.
    const std::vector<pf::Node*> children = node->sortedChildren();
    for (pf::Node* child : children) {
        if (walk(child, visit)) return true;
    }
    return false;
}

}  // namespace

// Type 12 with option "3" gives "#窓:12:3", and without an option "#窓:12". The option may contain
// colons, since takeLine splits at the first one after the type.
std::string WindowHarness::openLine(GC::MenuType type, const std::string& option) {
    std::string line = std::string(kOpenMark) + ":" + std::to_string(int(type));
    if (!option.empty()) line += ":" + option;
    return line;
}

WindowHarness::WindowHarness() {
    fixture_.writeImage("npc.png", 32, 32);
    // The bare mark leaves type and option open, so this one row, written before the scene exists,
    // serves every openFromScript call.
    addScript(kScriptRow, {kOpenMark, kNextLine, kLineAfter});
}

void WindowHarness::addScript(int no, const std::vector<std::string>& lines) {
    EventRow row;
    row.no = no, row.mapName = "common", row.lines = lines;
    fixture_.addEvent(row);
}

Dungeon* WindowHarness::enter() {
    Dungeon* field = fixture_.enter();
    // After the fixture's own recorder, which takes every line.
    Dungeon::scriptHooks.runLine = [this](Dungeon& f, const std::string& line) { return takeLine(f, line); };
    // Trace times count from here, after the fixture has entered the scene.
    enteredMicros_ = pf::Director::instance().elapsedMicros();
    fixture_.driver().clearRecords();
    return field;
}

// True keeps the line here and holds the script; false passes it on to its keyword.
bool WindowHarness::takeLine(Dungeon& field, const std::string& line) {
    const script::KeywordRow* row = script::findKeyword(line);
    const double time = double(pf::Director::instance().elapsedMicros() - enteredMicros_) / 1e6;
    // Traced before the window opens, so lines that opening it sets off come later in the trace. A
    // line without a known keyword is stored with an empty one.
    trace_.push_back({field.currentEventNo, field.currentLine, row ? std::string(row->keyword) : "",
                      field.getStepDepth(), 0, time, line});
    if (!startsWith(line, kOpenMark)) return startsWith(line, kWaitMark);
    // "#窓" alone opens what `openFromScript` asks for; "#窓:type:option" says it itself.
    GC::MenuType type = scriptOpens_;
    std::string option = scriptOption_;
    if (line != kOpenMark) {
        // Skips the mark and its colon: "#窓:12:3" leaves "12:3", split into type 12 and option
        // "3". With no second colon the option is empty, not the stored scriptOption_.
        const std::string rest = line.substr(std::string(kOpenMark).size() + 1);
        const size_t colon = rest.find(':');
        type = GC::MenuType(std::atoi(rest.substr(0, colon).c_str()));
        option = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    field.popUpMenu(type, true, option);
    return true;
}

// The event, its number and the line index are set before runEvent, which starts from them.
void WindowHarness::runScript(int no) {
    Dungeon* f = field();
    f->currentEvent = f->player;
    f->currentEventNo = no;
    f->currentLine = 0;
    f->runEvent();
}

void WindowHarness::endScript() {
    if (field() && field()->isEventRunning) field()->endEvent();
}

void WindowHarness::advance(double seconds) {
    // Adding 0.5 rounds to the nearest update, so a quotient of 28.9999 gives 29 steps and not 28.
    fixture_.step(int(seconds / FieldFixture::kUpdate + 0.5));
}

pf::Node* WindowHarness::openFromMenuBar(GC::MenuType type) {
    CF::setMapMenu(kBarSlot, type, true, "");
    field()->updateMapMenu(kBarSlot);
    if (!tapBarSlot(kBarSlot)) return nullptr;
    // Returns the topmost window, so one that was open already could be mistaken for the new one.
    return window();
}

pf::Node* WindowHarness::openFromScript(GC::MenuType type, const std::string& option) {
    // Stored before the script runs, because takeLine reads both when it meets the bare mark. They
    // stay set for later runs of the row.
    scriptOpens_ = type;
    scriptOption_ = option;
    runScript(kScriptRow);
    return window();
}

pf::Node* WindowHarness::window() const {
    const Dungeon* f = field();
    if (!f) return nullptr;
    pf::Node* last = nullptr;
    for (pf::Node* child : f->sortedChildren()) {
        // The HUD layer is passed over even if it shares the windows' drawing order; among the
        // others the last in sorted order wins.
        if (child->getLocalZOrder() == Dungeon::Z_WINDOW && child != f->hudLayer) last = child;
    }
    return last;
}

bool WindowHarness::exitWindowOf(pf::Node* window) {
    auto* gameWindow = dynamic_cast<GameWindow*>(window);
    if (!gameWindow) return false;
    gameWindow->exitWindow();
    return true;
}

bool WindowHarness::isGameWindow(const pf::Node* node) { return dynamic_cast<const GameWindow*>(node) != nullptr; }

// Each tag is looked up among direct children only: {3, 1} means child 3 of the root, then its
// child 1. An empty list gives the root itself.
pf::Node* WindowHarness::find(std::initializer_list<int> tags, pf::Node* root) const {
    pf::Node* node = root ? root : window();
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

pf::Label* WindowHarness::findLabel(const std::string& text, pf::Node* root) const {
    pf::Label* found = nullptr;
    walk(root ? root : window(), [&](pf::Node& node) {
        auto* label = dynamic_cast<pf::Label*>(&node);
        if (label && label->getString() == text) found = label;
        return found != nullptr;
    });
    return found;
}

std::vector<std::string> WindowHarness::labelTexts(pf::Node* root) const {
    std::vector<std::string> texts;
    walk(root ? root : window(), [&](pf::Node& node) {
        if (auto* label = dynamic_cast<pf::Label*>(&node)) texts.push_back(label->getString());
        // False keeps the walk going through the whole subtree.
        return false;
    });
    return texts;
}

bool WindowHarness::tap(const pf::Vec2& designPoint) { return fixture_.driver().tap(designPoint); }

bool WindowHarness::tapNode(const pf::Node* node) {
    if (!node) return false;
    const pf::Size size = node->getContentSize();
    // The centre is taken in the node's own coordinates, (32, 48) for a 64 by 96 node, and then
    // converted to the world.
    return tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
}

bool WindowHarness::tapLabel(const std::string& text) { return tapNode(findLabel(text)); }

// Points a, b, c give began at a, moved to b and c, ended at c. No frame runs in between, and a
// single point gives no move.
void WindowHarness::drag(const std::vector<pf::Vec2>& path) {
    if (path.empty()) return;
    constexpr int kFinger = 7;
    pf::EventDispatcher& dispatcher = pf::Director::instance().getEventDispatcher();
    dispatcher.dispatchTouchBegan(kFinger, path.front());
    for (size_t i = 1; i < path.size(); ++i) dispatcher.dispatchTouchMoved(kFinger, path[i]);
    dispatcher.dispatchTouchEnded(kFinger, path.back());
}

bool WindowHarness::tapBarSlot(int slot) { return tap({CF::getMenuPositionX(slot), kBarIconY}); }

std::vector<std::string> WindowHarness::takeSounds() { return fixture_.takePlayedSounds(); }

const std::vector<pf::JavaCall>& WindowHarness::staticCalls() const { return pf::JavaBridge::calls(); }

std::vector<std::string> WindowHarness::lines() const {
    std::vector<std::string> texts;
    for (const TracedLine& line : trace_) texts.push_back(line.text);
    return texts;
}

std::vector<std::string> WindowHarness::linesAfterOpening() const {
    std::vector<std::string> after;
    for (const TracedLine& line : trace_) {
        if (startsWith(line.text, kOpenMark)) {
            // Each opening line discards what came before it; with none in the trace, every traced
            // line is returned.
            after.clear();
        } else {
            after.push_back(line.text);
        }
    }
    return after;
}

}  // namespace testenv
