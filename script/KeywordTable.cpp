/*
 * Finds the Dungeon member function that carries out a script line, judging by the keyword at the
 * line's start. The rows sit in a static vector, and the first lookup that gets as far as the
 * index fills a fixed array with pointers to them. A lookup cuts the line after its first colon,
 * hashes that piece to a slot and walks on until the keyword matches or an empty slot ends the
 * search. Filling and searching must share the same hash and the same step to the next slot, or
 * rows would be missed. The vector must not change once the index points into it.
 */
#include "script/KeywordTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "field/Dungeon.h"

namespace script {

// The vector is built on the first call and lives until the program ends, so references and row
// pointers can be kept. The keywords are views of string literals, which live as long; a view of a
// temporary string would dangle.
const std::vector<KeywordRow>& keywordTable() {
    // A new command needs only a row here, as the index is filled from this list. A keyword
    // entered twice would land further along the same run of slots, and the search would stop at
    // the earlier row, so the second handler would never be reached.
    static const std::vector<KeywordRow> rows = {
        {"#メッセージ設定:", Family::Inline, &Dungeon::runEventMessageSet},
        {"#バックログ設定:", Family::Inline, &Dungeon::runEventBackLogSet},
        {"#テロップ設定:", Family::Inline, &Dungeon::runEventTelopSet},
        {"#ノベルテロップ:", Family::Inline, &Dungeon::runEventNovelTelop},
        {"#敵復活:", Family::Inline, &Dungeon::runEventEnemyRevival},
        {"#中断データ作成:", Family::Inline, &Dungeon::runEventTmpSave},
        {"#上書きセーブ:", Family::Inline, &Dungeon::runEventForceSave},
        {"#セーブ画面:", Family::Inline, &Dungeon::runEventSaveWindow},
        {"#ジャンプ:", Family::Jump, &Dungeon::runEventJumpTo},
        {"#イベントタスク:", Family::Task, &Dungeon::runEventTask},
        {"#停止:", Family::Wait, &Dungeon::runEventDelay},
        {"#タップ待ち:", Family::Wait, &Dungeon::runEventWaitTap},
        {"#イベントロード:", Family::Wait, &Dungeon::runEventLoad},
        {"#ミニゲーム:", Family::Wait, &Dungeon::runEventMiniGame},
        {"#文字列追加:", Family::Variable, &Dungeon::runEventStringAdd},
        {"#文字列削除:", Family::Variable, &Dungeon::runEventStringRemove},
        {"#フラグ:", Family::Variable, &Dungeon::runEventSetFlag},
        {"#グローバルフラグ:", Family::Variable, &Dungeon::runEventSetGlobalFlag},
        {"#変数:", Family::Variable, &Dungeon::runEventVariable},
        {"#タイマー:", Family::Timer, &Dungeon::runEventTimer},
        {"#基本情報変更:", Family::EventProperty, &Dungeon::runEventSetBasicInfo},
        {"#イベント無効:", Family::EventProperty, &Dungeon::runEventDisable},
        {"#メニュー画面:", Family::Menu, &Dungeon::runEventOpenMenu},
        {"#メニュー設定:", Family::Menu, &Dungeon::runEventMenuSet},
        {"#子メニュー設定:", Family::Menu, &Dungeon::runEventMenuInMenuSet},
        {"#上下メニュー設定:", Family::Menu, &Dungeon::runEventTBMenuSet},
        {"#イベントボタン設定:", Family::Menu, &Dungeon::runEventButtonSet},
        {"#メニュー画面設定:", Family::Menu, &Dungeon::runEventMenuWindowSet},
        {"#メッセージ:", Family::Message, &Dungeon::runEventMessage},
        {"#バックログ:", Family::Message, &Dungeon::runEventBackLog},
        {"#テロップ:", Family::Telop, &Dungeon::runEventTelop},
        {"#選択肢:", Family::Choice, &Dungeon::runEventChoice},
        {"#確認ダイアログ:", Family::ConfirmAndJumpButton, &Dungeon::runEventConfirmWindow},
        {"#ジャンプボタン:", Family::ConfirmAndJumpButton, &Dungeon::runEventJumpButton},
        {"#レビュー:", Family::Outside, &Dungeon::runEventReview},
        {"#Twitter:", Family::Outside, &Dungeon::runEventTwitter},
        {"#LINE:", Family::Outside, &Dungeon::runEventLINE},
        {"#ブラウザ:", Family::Outside, &Dungeon::runEventBrowser},
        {"#ローカルプッシュ通知:", Family::Outside, &Dungeon::runEventLocalNotification},
        {"#バナー表示:", Family::Outside, &Dungeon::runEventBanner},
        {"#全画面広告:", Family::Outside, &Dungeon::runEventFullAd},
        {"#全画面動画広告:", Family::Outside, &Dungeon::runEventFullMovieAd},
        {"#吹き出し:", Family::Character, &Dungeon::runEventBalloon},
        {"#移動:", Family::Character, &Dungeon::runEventMove},
        {"#足踏み:", Family::Character, &Dungeon::runEventStep},
        {"#向き:", Family::Character, &Dungeon::runEventTurn},
        {"#向き変化:", Family::Character, &Dungeon::runEventTurnChange},
        {"#グラフィック:", Family::Character, &Dungeon::runEventGraphic},
        {"#戦闘:", Family::Battle, &Dungeon::runEventBattle},
        {"#回復:", Family::Battle, &Dungeon::runEventRecovery},
        {"#敵HP表示:", Family::Battle, &Dungeon::runEventEnemyHpVisibled},
        {"#マップ情報変更:", Family::MapInfo, &Dungeon::runEventSetMapInfo},
        {"#マップ移動:", Family::Map, &Dungeon::runEventMapChange},
        {"#位置保存:", Family::Map, &Dungeon::runEventQuickTmpLocation},
        {"#脱出禁止:", Family::Map, &Dungeon::runEventNoEscape},
        {"#ワープ設定:", Family::Map, &Dungeon::runEventWarpSet},
        {"#最寄り施設:", Family::Map, &Dungeon::runEventNearestFacility},
        {"#エフェクト:", Family::Effect, &Dungeon::runEventEffect},
        {"#エフェクトリピート停止:", Family::Effect, &Dungeon::runEventEffectStop},
        {"#影エフェクト:", Family::Effect, &Dungeon::runEventShadowEffect},
        {"#影エフェクトリピート停止:", Family::Effect, &Dungeon::runEventShadowEffectStop},
        {"#画面移動:", Family::Screen, &Dungeon::runEventScreenMove},
        {"#画面エフェクト:", Family::Screen, &Dungeon::runEventScreenEffect},
        {"#アニメーション:", Family::Animation, &Dungeon::runEventAnimation},
        {"#アニメーションエフェクト:", Family::Animation, &Dungeon::runEventAnimationEffect},
        {"#アニメーションエフェクトリピート停止:", Family::Animation, &Dungeon::runEventAnimationEffectStop},
        {"#宝エフェクト:", Family::Treasure, &Dungeon::runEventTreasureEffect},
        {"#宝箱エフェクト:", Family::Treasure, &Dungeon::runEventTreasureBoxEffect},
        {"#ドット画像追加:", Family::Picture, &Dungeon::runEventDotImageAdd},
        {"#ドット画像エフェクト:", Family::Picture, &Dungeon::runEventDotImageEffect},
        {"#ドット画像エフェクトリピート停止:", Family::Picture, &Dungeon::runEventDotImageEffectStop},
        {"#画像追加:", Family::Picture, &Dungeon::runEventImageAdd},
        {"#画像エフェクト:", Family::Picture, &Dungeon::runEventImageEffect},
        {"#画像エフェクトリピート停止:", Family::Picture, &Dungeon::runEventImageEffectStop},
        {"#グリッドエフェクト:", Family::GridShaderMask, &Dungeon::runEventGridEffect},
        {"#シェーダ:", Family::GridShaderMask, &Dungeon::runEventShader},
        {"#マスク:", Family::GridShaderMask, &Dungeon::runEventMask},
        {"#パーティクル:", Family::GridShaderMask, &Dungeon::runEventParticle},
        {"#スクリーンショット:", Family::Screenshot, &Dungeon::runEventScreenShot},
        {"#タップ画像:", Family::Screenshot, &Dungeon::runEventTapImage},
        {"#効果音+:", Family::Sound, &Dungeon::runEventSoundEffectPlus},
        {"#効果音:", Family::Sound, &Dungeon::runEventSoundEffect},
        {"#BGM:", Family::Sound, &Dungeon::runEventBGM},
        {"#お金取得率増減:", Family::Inventory, &Dungeon::runEventMoneyRate},
        {"#お金増減:", Family::Inventory, &Dungeon::runEventMoney},
        {"#レアお金増減:", Family::Inventory, &Dungeon::runEventRareMoney},
        {"#アイテム増減:", Family::Inventory, &Dungeon::runEventItem},
        {"#装備増減:", Family::Inventory, &Dungeon::runEventEquip},
        {"#装備変更:", Family::Inventory, &Dungeon::runEventEquipOfCharacter},
        {"#見た目変更:", Family::Inventory, &Dungeon::runEventVisualEquipOfCharacter},
        {"#装備表示:", Family::Inventory, &Dungeon::runEventEquipVisible},
        {"#技設定:", Family::Inventory, &Dungeon::runEventSkillSet},
        {"#ステータス増減:", Family::Inventory, &Dungeon::runEventStatusChange},
        {"#仲間増減:", Family::Inventory, &Dungeon::runEventPartyChange},
        {"#仲間先頭:", Family::Inventory, &Dungeon::runEventPartyOrder},
        {"#マップ表示用仲間増減:", Family::Inventory, &Dungeon::runEventMapPartyChange},
        {"#治安ポイント最大値設定:", Family::Security, &Dungeon::runEventSecurityPointMaxSet},
        {"#治安ポイント増減:", Family::Security, &Dungeon::runEventSecurityPoint},
        {"#治安ゲージ表示:", Family::Security, &Dungeon::runEventSecurityGauge},
        {"#エクストラレベル:", Family::Security, &Dungeon::runEventExtraChange},
        {"#実績登録:", Family::Achievement, &Dungeon::runEventAchievementSet},
        {"#実績解除:", Family::Achievement, &Dungeon::runEventAchievementSetDelete},
        {"#ユーザー入力:", Family::Input, &Dungeon::runEventInputUser},
        {"#クエスト:", Family::Quest, &Dungeon::runEventQuestSet},
        {"#エンディングメニュー:", Family::EndingMenu, &Dungeon::runEventEndingMenu},
        {"#ニューゲーム:", Family::NewGameAndTitle, &Dungeon::runEventNewGameSet},
        {"#タイトル画面:", Family::NewGameAndTitle, &Dungeon::runEventGoTitle},
        {"#トーク:", Family::Talk, &Dungeon::runEventTalk},
    };
    return rows;
}

namespace {

// An open-addressing index of the keywords, so that a line costs one hash of a few bytes and one
// comparison instead of a search through the table.
constexpr size_t kSlots = 512;  // a power of two, well above the number of keywords

// Mixes the length and the bytes after "#" and before ":", which tell the keywords apart well.
size_t slotOf(std::string_view keyword) {
    // Both start at zero so that bytes a short body does not fill have a fixed value and equal
    // keywords hash alike.
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    // The keyword must not be empty, or the subtraction would wrap around. findKeyword passes at
    // least "#" and ":", which makes the shortest body one byte.
    const size_t body = keyword.size() - 1;  // without the "#"
    // Copying the bytes works at any alignment, where reading them through an integer pointer
    // would not. The byte order of the machine changes the slots but does no harm, because the
    // index is built and searched in the same run.
    std::memcpy(&head, keyword.data() + 1, std::min<size_t>(body, 4));
    // The tail is the last four bytes, colon included, and may overlap the head. In UTF-8 "#移動:"
    // has eight bytes: the head takes bytes 1 to 4 and the tail bytes 4 to 7. A body under four
    // bytes is wholly in the head already.
    if (body >= 4) std::memcpy(&tail, keyword.data() + keyword.size() - 4, 4);
    // The length separates keywords whose ends agree. "#お金増減:" and "#お金取得率増減:" share their first
    // four and last four body bytes in UTF-8, but are 14 and 23 bytes long. The unsigned products
    // wrap at 32 bits, which is well defined.
    std::uint32_t hash = std::uint32_t(keyword.size()) * 0x9E3779B1u;
    hash = (hash ^ head) * 0x85EBCA77u;
    hash = (hash ^ tail) * 0xC2B2AE3Du;
    // The mask keeps only the lowest nine bits, so the upper half is folded in first to let it
    // count too. Masking with kSlots - 1 gives a slot from 0 to 511 only because kSlots is a power
    // of two.
    return (hash ^ (hash >> 16)) & (kSlots - 1);
}

const std::array<const KeywordRow*, kSlots>& keywordIndex() {
    static const std::array<const KeywordRow*, kSlots> index = [] {
        // The braces set every slot to null, and null is the mark of a free slot for both filling
        // and searching.
        std::array<const KeywordRow*, kSlots> slots{};
        // The row must be taken by reference: the address stored below has to be that of the
        // vector's element, not of a copy that ends with the loop step.
        for (const KeywordRow& row : keywordTable()) {
            // A taken slot sends the row to the next one, and after slot 511 comes slot 0. If two
            // keywords both hash to 511, the second goes to 0 when that is free. The walk ends
            // only because there are far fewer rows than slots.
            size_t slot = slotOf(row.keyword);
            while (slots[slot]) slot = (slot + 1) & (kSlots - 1);
            slots[slot] = &row;
        }
        return slots;
    }();
    return index;
}

}  // namespace

// The row returned belongs to the static table, so the caller must not delete it and may keep the
// pointer. The family plays no part in the search.
const KeywordRow* findKeyword(std::string_view line) {
    // The size is tested first because front() on an empty view is undefined. A lone "#" is turned
    // away as well.
    if (line.size() < 2 || line.front() != '#') return nullptr;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return nullptr;
    // The colon is kept because the table's keywords end with it. "#移動:誰:" gives "#移動:", and later
    // colons do not matter. The view shares the line's bytes, so nothing is copied.
    const std::string_view candidate = line.substr(0, colon + 1);
    const std::array<const KeywordRow*, kSlots>& index = keywordIndex();
    // An empty slot proves the keyword is absent, since filling would have used that slot before
    // going further. This holds only while rows are never removed from the index.
    for (size_t slot = slotOf(candidate); const KeywordRow* row = index[slot]; slot = (slot + 1) & (kSlots - 1)) {
        // Different texts can share a slot, so only the full comparison decides.
        if (row->keyword == candidate) return row;
    }
    return nullptr;
}

}  // namespace script
