// "#メッセージ:" and "#バックログ:": free text under the line's style keys, for that one text.
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "present/BackLogWindow.h"

namespace {

constexpr const char* kMessageKeyword = "#メッセージ:";
constexpr const char* kBackLogKeyword = "#バックログ:";

}  // namespace

void Dungeon::runEventMessage(const std::string& line) {
    if (line.empty()) {
        feedBackEvent();
        return;
    }
    savedMessageSet = messageSet;
    setMessageSet(line, &messageSet);
    const int rememberedTag = beginTextRun(messageSet);
    messageSet.isRunning = true;
    Window* window = popUpMessageWindow();
    setupTachie();
    prepareTextPages(messageSet, line, kMessageKeyword, rememberedTag, window ? window->contentLayer : nullptr);

    if (messageSet.pages.empty()) {
        // Nothing to read: not running, so no later tap can end it and continue a second time.
        // The line's keys stay until the next message or the end of the script.
        messageSet.isRunning = false;
        feedBackEvent();
        return;
    }
    if (messageSet.autoPageTime > 0) {
        isTouchLocked = true;
    } else if (messageSet.pageLockTime > 0) {
        isTouchLocked = true;
        pf::Action* lock = runAction(pf::act::sequence(
            {pf::act::delay(messageSet.pageLockTime), pf::act::callback([this, generation = waitGeneration] {
                 if (generation != waitGeneration) return;
                 isTouchLocked = false;
                 if (!messageSet.isEffecting) setIsInputWaitMessageWindow(true);
             })}));
        lock->setTag(ACTION_TAG_SCRIPT_WAIT);
    }
    messageSet.pageIndex = 1;
    effectText(messageSet.pages.front());
}

void Dungeon::runEventBackLog(const std::string& line) {
    if (line.empty()) {
        feedBackEvent();
        return;
    }
    savedBackLogSet = backLogSet;
    setMessageSet(line, &backLogSet);
    beginTextRun(backLogSet);
    backLogSet.isRunning = true;
    backLogSet.pages = toPages(getCommandText(line, kBackLogKeyword));
    if (backLogSet.pages.empty()) {
        backLogSet.isRunning = false;
        feedBackEvent();
        return;
    }
    for (const std::string& page : backLogSet.pages) {
        BackLogWindow::addBacklog(page, STRUCT_BACKLOG::MESSAGE, backLogSet.font, backLogSet.scale,
                                  backLogSet.textColor, backLogSet.windowColor, backLogSet.frameColor,
                                  STRUCT_BACKLOG::LEFT);
    }
    backLogSet = savedBackLogSet;
    feedBackEvent();
}
