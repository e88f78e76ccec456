// The title scene over the save slots a test writes, shown in place of an entered field (so the
// menu atlas, fonts, interface sounds and the map a started game enters are all there), with its
// cover tapped away and its icons touchable, and one finger to touch it with.
#pragma once

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/support/WindowHarness.h"
#include "title/SmartTitle.h"

namespace testenv {

class TitleOnField {
public:
    static constexpr double kFrame = 1.0 / 60;

    // `rows` writes the slots once the field's entry save is done (its automatic save is removed
    // first, so only the test's rows are there).
    // `prepare` runs before the field is entered.
    explicit TitleOnField(const std::function<void()>& rows = {},
                          const std::function<void(WindowHarness&)>& prepare = {}) {
        if (prepare) prepare(h);
        h.enter();
        DataBase::removeData(-1);
        if (rows) rows();
        show();
    }

    // A new title scene, its cover tapped away and its icons' entry over.
    void show() {
        pf::Director::instance().replaceScene(SmartTitle::createScene());
        frames(2);
        title = findTitle();
        if (!title) throw std::runtime_error("no title scene");
        h.tap({160, 240});
        frames(70);
        h.takeSounds();
    }

    static SmartTitle* findTitle() {
        pf::Scene* scene = pf::Director::instance().getRunningScene();
        if (!scene) return nullptr;
        for (pf::Node* child : scene->getChildren()) {
            if (auto* found = dynamic_cast<SmartTitle*>(child)) return found;
        }
        return nullptr;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) pf::Director::instance().stepFrame(kFrame);
    }

    // ---- one finger ----
    static pf::EventDispatcher& dispatcher() { return pf::Director::instance().getEventDispatcher(); }
    void down(const pf::Vec2& p, int id = 1) { dispatcher().dispatchTouchBegan(id, p); }
    void move(const pf::Vec2& p, int id = 1) { dispatcher().dispatchTouchMoved(id, p); }
    void up(const pf::Vec2& p, int id = 1) { dispatcher().dispatchTouchEnded(id, p); }
    void cancel(const pf::Vec2& p, int id = 1) { dispatcher().dispatchTouchCancelled(id, p); }

    // Holds the icon at `from` long enough to lift it and for the delete bar to come in; `drag`
    // then moves it to `to`, the finger still down.
    void lift(const pf::Vec2& from) {
        down(from);
        frames(50);
    }
    void drag(const pf::Vec2& from, const pf::Vec2& to) {
        lift(from);
        move(to);
        frames(8);
    }

    pf::Vec2 cellOf(int slot) const { return title->getSaveData(slot).position; }
    pf::Node* icon(int tag) const { return title->iconLayer()->getChildByTag(tag); }

    // The games found in the numbered slots and the scratch slot, as often as they are found.
    static std::multiset<std::string> gamesAnywhere() {
        std::multiset<std::string> games;
        for (int slot : {-10, 1, 2, 3, 4, 5, 6, 7}) {
            const std::string game = saveslots::gameIn(slot);
            if (!game.empty()) games.insert(game);
        }
        return games;
    }

    WindowHarness h;
    SmartTitle* title = nullptr;
};

}  // namespace testenv
