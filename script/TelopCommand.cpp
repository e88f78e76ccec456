// "#テロップ:": free text shown as a telop under the line's style keys, for that one telop.
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "text/TagString.h"

namespace {

constexpr const char* kTelopKeyword = "#テロップ:";

}  // namespace

void Dungeon::runEventTelop(const std::string& line) {
    if (line.empty()) {
        feedBackEvent();
        return;
    }
    savedTelopSet = telopSet;
    setMessageSet(line, &telopSet);
    const int rememberedTag = beginTextRun(telopSet);
    telopSet.isTelopRunning = true;
    // The next line appends to this telop when its "追記:" reads as the style reader reads it.
    telopSet.isKeepLayer = CF::getTagValue(getEventText(currentEventNo, currentLine + 1), "追記:", "\n") == "する";
    pf::Node* layer = hudLayer ? hudLayer->getChildByTag(TAG_TELOP_LAYER) : nullptr;
    prepareTextPages(telopSet, line, kTelopKeyword, rememberedTag, layer);

    if (telopSet.pages.empty()) {
        // Nothing to show: not running, so no later tap can end it and continue a second time.
        telopSet.isTelopRunning = false;
        feedBackEvent();
        return;
    }
    if (telopSet.autoPageTime > 0) {
        isTouchLocked = true;
    } else if (telopSet.pageLockTime > 0) {
        isTouchLocked = true;
        runAction(pf::act::sequence(
            {pf::act::delay(telopSet.pageLockTime), pf::act::callback([this, generation = waitGeneration] {
                 if (generation == waitGeneration) isTouchLocked = false;
             })}));
    }
    const float layerShows = popUpTelopLayer();
    pf::Action* firstPage = runAction(pf::act::sequence({pf::act::delay(layerShows), pf::act::callback([this] {
                                                             if (telopSet.pages.empty()) return;  // reset meanwhile
                                                             ++telopSet.pageIndex;
                                                             effectTelop(telopSet.pages.front());
                                                         })}));
    firstPage->setTag(ACTION_TAG_SCRIPT_WAIT);
}
