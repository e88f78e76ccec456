// The commands the dispatcher's table carries out with a few calls of the field's own.
#include "data/SaveLoad.h"
#include "field/Dungeon.h"

void Dungeon::runEventNovelTelop(const std::string&) { feedBackEvent(); }

// Five count-down steps of the defeated map enemies, revival allowed in the player's own area.
void Dungeon::runEventEnemyRevival(const std::string&) {
    for (int step = 0; step < 5; ++step) proceedTmpEnemyRestoreCount(true);
    feedBackEvent();
}

void Dungeon::runEventTmpSave(const std::string&) {
    CF::saveTmpDbAndCopyTo({-1});
    feedBackEvent();
}

void Dungeon::runEventForceSave(const std::string&) {
    CF::overwriteSave();
    feedBackEvent();
}

void Dungeon::runEventSaveWindow(const std::string&) { runEventOpenMenu("メニュー画面:セーブ"); }
