// Game settings from the content's `table_set`, and the menu and skill vocabularies.
#include "data/GC.h"

#include <sqlite3.h>

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/DataBase.h"
#include "platform/services/Log.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"

// Before the first configuration step every text is empty, every number and flag zero and
// every colour black; initConfig gives them their real defaults.
std::string GC::MENU_EXIT_NAME, GC::MENU_EXIT_PATH, GC::MENU_MENU_NAME, GC::MENU_MENU_PATH,
    GC::MENU_STATUS_NAME, GC::MENU_STATUS_PATH, GC::MENU_ITEM_NAME, GC::MENU_ITEM_PATH,
    GC::MENU_ACHIEVEMENT_NAME, GC::MENU_ACHIEVEMENT_PATH, GC::MENU_SAVE_NAME, GC::MENU_SAVE_PATH,
    GC::MENU_LOAD_NAME, GC::MENU_OVERALLMAP_NAME, GC::MENU_OVERALLMAP_PATH, GC::MENU_EQUIP_NAME,
    GC::MENU_EQUIP_PATH, GC::MENU_QUEST_NAME, GC::MENU_QUEST_PATH, GC::MENU_GACHA_NAME,
    GC::MENU_GACHA_PATH, GC::MENU_BACKLOG_NAME, GC::MENU_BACKLOG_PATH;
// Each numbered setting is its own variable, so nothing here can be indexed. The pointer table
// kEventNames below gives the twenty names an order, and a further button needs a definition here,
// an entry there and a higher EVENT_BUTTON_COUNT.
std::string GC::MENU_EVENT_NAME_1, GC::MENU_EVENT_NAME_2, GC::MENU_EVENT_NAME_3,
    GC::MENU_EVENT_NAME_4, GC::MENU_EVENT_NAME_5, GC::MENU_EVENT_NAME_6, GC::MENU_EVENT_NAME_7,
    GC::MENU_EVENT_NAME_8, GC::MENU_EVENT_NAME_9, GC::MENU_EVENT_NAME_10, GC::MENU_EVENT_NAME_11,
    GC::MENU_EVENT_NAME_12, GC::MENU_EVENT_NAME_13, GC::MENU_EVENT_NAME_14,
    GC::MENU_EVENT_NAME_15, GC::MENU_EVENT_NAME_16, GC::MENU_EVENT_NAME_17,
    GC::MENU_EVENT_NAME_18, GC::MENU_EVENT_NAME_19, GC::MENU_EVENT_NAME_20;
std::string GC::MENU_EVENT_PATH_1, GC::MENU_EVENT_PATH_2, GC::MENU_EVENT_PATH_3,
    GC::MENU_EVENT_PATH_4, GC::MENU_EVENT_PATH_5, GC::MENU_EVENT_PATH_6, GC::MENU_EVENT_PATH_7,
    GC::MENU_EVENT_PATH_8, GC::MENU_EVENT_PATH_9, GC::MENU_EVENT_PATH_10, GC::MENU_EVENT_PATH_11,
    GC::MENU_EVENT_PATH_12, GC::MENU_EVENT_PATH_13, GC::MENU_EVENT_PATH_14,
    GC::MENU_EVENT_PATH_15, GC::MENU_EVENT_PATH_16, GC::MENU_EVENT_PATH_17,
    GC::MENU_EVENT_PATH_18, GC::MENU_EVENT_PATH_19, GC::MENU_EVENT_PATH_20;
// Nine names and nine icons, matching INFO_PAGE_COUNT and the range INFO_FIRST to INFO_LAST.
std::string GC::MENU_INFO_NAME_1, GC::MENU_INFO_NAME_2, GC::MENU_INFO_NAME_3,
    GC::MENU_INFO_NAME_4, GC::MENU_INFO_NAME_5, GC::MENU_INFO_NAME_6, GC::MENU_INFO_NAME_7,
    GC::MENU_INFO_NAME_8, GC::MENU_INFO_NAME_9;
std::string GC::MENU_INFO_PATH_1, GC::MENU_INFO_PATH_2, GC::MENU_INFO_PATH_3,
    GC::MENU_INFO_PATH_4, GC::MENU_INFO_PATH_5, GC::MENU_INFO_PATH_6, GC::MENU_INFO_PATH_7,
    GC::MENU_INFO_PATH_8, GC::MENU_INFO_PATH_9;
std::string GC::MENU_INFO_HTML_PATH;

std::string GC::TITLE_SET, GC::TITLE_NEW_GAME, GC::TITLE_LOAD_GAME;
int GC::FIRST_CHARA_NO = 0;
std::string GC::FIRST_MAP_NAME;
pf::Vec2 GC::FIRST_MAP_POS;
float GC::DEFAULT_STEP_INTERVAL = 0;

bool GC::IS_MONEY_VISIBLE_ITEM = false, GC::IS_MONEY_VISIBLE_STATUS = false,
     GC::IS_MONEY_VISIBLE_MENU = false;
bool GC::IS_RARE_MONEY_VISIBLE_ITEM = false, GC::IS_RARE_MONEY_VISIBLE_STATUS = false,
     GC::IS_RARE_MONEY_VISIBLE_MENU = false, GC::IS_RARE_MONEY_VISIBLE_GACHA = false;
bool GC::IS_MONEY_UNIT_FRONT = false;
std::string GC::MONEY_UNIT_STR, GC::MONEY_UNIT_PATH;
bool GC::IS_RARE_MONEY_UNIT_FRONT = false;
std::string GC::RARE_MONEY_UNIT_STR, GC::RARE_MONEY_UNIT_PATH;
bool GC::IS_ITEM_QTY = false, GC::IS_ITEM_ICON = false;

int GC::STATUS_DESC_TYPE = 0;
pf::Color3B GC::BACKGROUND_COLOR_STATUS = pf::Color3B::black(),
            GC::BACKGROUND_COLOR_ITEM = pf::Color3B::black(),
            GC::BACKGROUND_COLOR_ACHIEVEMENT = pf::Color3B::black(),
            GC::BACKGROUND_COLOR_OVERALLMAP = pf::Color3B::black(),
            GC::BADGE_BASE_COLOR = pf::Color3B::black(),
            GC::BADGE_OUTLINE_COLOR = pf::Color3B::black();
std::string GC::VISUAL_ENABLE_CONDITION, GC::VISUAL_ENABLE_MESSAGE, GC::COMPLETE_ITEMS,
    GC::AD_VIEW_LIST;

std::string GC::APP_NAME, GC::TWITTER_TAG, GC::APP_LINK, GC::REVIEW_LINK_IOS,
    GC::REVIEW_LINK_ANDROID, GC::MUSIC_LINK;

namespace {

// Default for the app link and both review links, so none of the three is empty when the content
// gives no row for it.
const char* const kPublisherAppsPage = "https://apps.quenda.example/";

// The numbered entries by position (button n at index n - 1).
using EventTexts = std::array<std::string*, GC::EVENT_BUTTON_COUNT>;
using InfoTexts = std::array<std::string*, GC::INFO_PAGE_COUNT>;

// Position is what ties a button to its number: index 0 is button 1 and MenuType 101, index 19 is
// button 20 and MenuType 120. std::array accepts too few initialisers and fills the rest with
// null, which the loops in resetMenuDefaults and the getters would then dereference, so this list
// has to stay complete.
const EventTexts kEventNames = {
    &GC::MENU_EVENT_NAME_1,  &GC::MENU_EVENT_NAME_2,  &GC::MENU_EVENT_NAME_3,
    &GC::MENU_EVENT_NAME_4,  &GC::MENU_EVENT_NAME_5,  &GC::MENU_EVENT_NAME_6,
    &GC::MENU_EVENT_NAME_7,  &GC::MENU_EVENT_NAME_8,  &GC::MENU_EVENT_NAME_9,
    &GC::MENU_EVENT_NAME_10, &GC::MENU_EVENT_NAME_11, &GC::MENU_EVENT_NAME_12,
    &GC::MENU_EVENT_NAME_13, &GC::MENU_EVENT_NAME_14, &GC::MENU_EVENT_NAME_15,
    &GC::MENU_EVENT_NAME_16, &GC::MENU_EVENT_NAME_17, &GC::MENU_EVENT_NAME_18,
    &GC::MENU_EVENT_NAME_19, &GC::MENU_EVENT_NAME_20,
};
// Same order as kEventNames, because menuEntry uses one index for both tables; swapping two
// entries here would give a button another button's icon.
const EventTexts kEventPaths = {
    &GC::MENU_EVENT_PATH_1,  &GC::MENU_EVENT_PATH_2,  &GC::MENU_EVENT_PATH_3,
    &GC::MENU_EVENT_PATH_4,  &GC::MENU_EVENT_PATH_5,  &GC::MENU_EVENT_PATH_6,
    &GC::MENU_EVENT_PATH_7,  &GC::MENU_EVENT_PATH_8,  &GC::MENU_EVENT_PATH_9,
    &GC::MENU_EVENT_PATH_10, &GC::MENU_EVENT_PATH_11, &GC::MENU_EVENT_PATH_12,
    &GC::MENU_EVENT_PATH_13, &GC::MENU_EVENT_PATH_14, &GC::MENU_EVENT_PATH_15,
    &GC::MENU_EVENT_PATH_16, &GC::MENU_EVENT_PATH_17, &GC::MENU_EVENT_PATH_18,
    &GC::MENU_EVENT_PATH_19, &GC::MENU_EVENT_PATH_20,
};
// Index 0 is notice page 1 and MenuType 201, index 8 is page 9 and MenuType 209.
const InfoTexts kInfoNames = {
    &GC::MENU_INFO_NAME_1, &GC::MENU_INFO_NAME_2, &GC::MENU_INFO_NAME_3,
    &GC::MENU_INFO_NAME_4, &GC::MENU_INFO_NAME_5, &GC::MENU_INFO_NAME_6,
    &GC::MENU_INFO_NAME_7, &GC::MENU_INFO_NAME_8, &GC::MENU_INFO_NAME_9,
};
const InfoTexts kInfoPaths = {
    &GC::MENU_INFO_PATH_1, &GC::MENU_INFO_PATH_2, &GC::MENU_INFO_PATH_3,
    &GC::MENU_INFO_PATH_4, &GC::MENU_INFO_PATH_5, &GC::MENU_INFO_PATH_6,
    &GC::MENU_INFO_PATH_7, &GC::MENU_INFO_PATH_8, &GC::MENU_INFO_PATH_9,
};

// Writes every menu setting, also those that no row can change, such as the exit and menu entries.
// A setting left out here would keep the value of the previous configuration step when the new
// content has no row for it.
void resetMenuDefaults() {
    GC::MENU_EXIT_NAME = shownText::kMenuExitName;
    GC::MENU_EXIT_PATH = "menu_exit.png";
    GC::MENU_MENU_NAME = shownText::kMenuMenuName;
    GC::MENU_MENU_PATH = "menu_menu.png";
    GC::MENU_STATUS_NAME = shownText::kMenuStatusName;
    GC::MENU_STATUS_PATH = "menu_status.png";
    GC::MENU_ITEM_NAME = shownText::kMenuItemName;
    GC::MENU_ITEM_PATH = "menu_item.png";
    GC::MENU_ACHIEVEMENT_NAME = shownText::kMenuAchievementName;
    GC::MENU_ACHIEVEMENT_PATH = "menu_achievement.png";
    GC::MENU_SAVE_NAME = shownText::kMenuSaveName;
    GC::MENU_SAVE_PATH = "menu_save.png";
    // The load entry has no icon setting, so no path line follows.
    GC::MENU_LOAD_NAME = shownText::kMenuLoadName;
    GC::MENU_OVERALLMAP_NAME = shownText::kMenuOverallMapName;
    GC::MENU_OVERALLMAP_PATH = "menu_overallmap.png";
    GC::MENU_EQUIP_NAME = shownText::kMenuEquipName;
    GC::MENU_EQUIP_PATH = "menu_equip.png";
    GC::MENU_QUEST_NAME = shownText::kMenuQuestName;
    GC::MENU_QUEST_PATH = "menu_quest.png";
    GC::MENU_GACHA_NAME = shownText::kMenuGachaName;
    GC::MENU_GACHA_PATH = "menu_gacha.png";
    GC::MENU_BACKLOG_NAME = shownText::kMenuBacklogName;
    GC::MENU_BACKLOG_PATH = "menu_backlog.png";
    // Names count from 1 while the index counts from 0: i = 0 gives the base text followed by "1",
    // i = 19 the base text followed by "20". All twenty buttons start with the same icon file.
    for (size_t i = 0; i < kEventNames.size(); ++i) {
        *kEventNames[i] = shownText::kMenuEventName + std::to_string(i + 1);
        *kEventPaths[i] = "menu_event.png";
    }
    for (size_t i = 0; i < kInfoNames.size(); ++i) {
        *kInfoNames[i] = shownText::kMenuInfoName + std::to_string(i + 1);
        *kInfoPaths[i] = "menu_info.png";
    }
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/info.html";
}

// The counterpart of resetMenuDefaults for everything outside the menu entries. A new setting
// needs a line here as well as a reader in settingReaders, or a value from earlier content would
// survive into the next configuration.
void resetOtherDefaults() {
    GC::TITLE_SET.clear();
    GC::TITLE_NEW_GAME = shownText::kTitleNewGame;
    GC::TITLE_LOAD_GAME = shownText::kTitleLoadGame;
    GC::FIRST_CHARA_NO = 0;
    GC::FIRST_MAP_NAME.clear();
    GC::FIRST_MAP_POS = {0, 0};
    // Half a second between stepping frames, unless a row gives another interval.
    GC::DEFAULT_STEP_INTERVAL = 0.5f;

    // Money is hidden on every screen until a row lists the screens that show it.
    GC::IS_MONEY_VISIBLE_ITEM = GC::IS_MONEY_VISIBLE_STATUS = GC::IS_MONEY_VISIBLE_MENU = false;
    GC::IS_RARE_MONEY_VISIBLE_ITEM = GC::IS_RARE_MONEY_VISIBLE_STATUS = false;
    GC::IS_RARE_MONEY_VISIBLE_MENU = GC::IS_RARE_MONEY_VISIBLE_GACHA = false;
    GC::IS_MONEY_UNIT_FRONT = false;
    GC::MONEY_UNIT_STR = shownText::kMoneyUnit;
    GC::MONEY_UNIT_PATH.clear();
    // The two currencies differ by default: the rare unit stands before the amount, the ordinary
    // unit after it.
    GC::IS_RARE_MONEY_UNIT_FRONT = true;
    GC::RARE_MONEY_UNIT_STR = shownText::kRareMoneyUnit;
    GC::RARE_MONEY_UNIT_PATH.clear();
    // Both item switches start on, and readSwitch turns them off for exactly one word.
    GC::IS_ITEM_QTY = true;
    GC::IS_ITEM_ICON = true;

    // 1 shows the description inside the list; the meaning of the numbers is given at the
    // declaration.
    GC::STATUS_DESC_TYPE = 1;
    GC::BACKGROUND_COLOR_STATUS = {31, 87, 143};
    GC::BACKGROUND_COLOR_ITEM = {109, 63, 0};
    GC::BACKGROUND_COLOR_ACHIEVEMENT = {64, 64, 64};
    GC::BACKGROUND_COLOR_OVERALLMAP = {0, 0, 0};
    GC::BADGE_BASE_COLOR = {255, 0, 0};
    GC::BADGE_OUTLINE_COLOR = {255, 255, 255};
    // An empty condition counts as met, so clearing it leaves the appearance mode available unless
    // the content sets a condition.
    GC::VISUAL_ENABLE_CONDITION.clear();
    GC::VISUAL_ENABLE_MESSAGE.clear();
    GC::COMPLETE_ITEMS.clear();
    GC::AD_VIEW_LIST.clear();

    GC::APP_NAME.clear();
    GC::TWITTER_TAG.clear();
    GC::APP_LINK = kPublisherAppsPage;
    GC::REVIEW_LINK_IOS = kPublisherAppsPage;
    GC::REVIEW_LINK_ANDROID = kPublisherAppsPage;
    // Stays empty without a row, which keeps the soundtrack icon off the title.
    GC::MUSIC_LINK.clear();
}

// ---- value forms ----
// Each reader stores what it makes of the value and answers whether the value was written in
// its form; a value that is not still changes the setting, as the lenient readers read it.

bool contains(const std::string& text, std::string_view word) {
    // A plain substring search, so the word may stand anywhere in the value, with any separators
    // or text around it.
    return text.find(word) != std::string::npos;
}

// Compares against the ASCII digits directly. The values hold UTF-8 text whose bytes can be
// negative as char, which the standard isdigit does not accept.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text starts, after white space and a sign, with a digit (or ".digit").
bool startsWithNumber(std::string_view text) {
    // Every index is checked against the size first, so an empty text or a lone sign ends in
    // false. " -.5" passes: the space, the sign and the point are stepped over and '5' is a digit.
    // "- 5" fails, since white space is skipped only before the sign. What follows the first digit
    // is not looked at, so "12abc" passes too.
    size_t pos = 0;
    // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return, which
    // together with the space are the white space of the C locale.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (pos < text.size() && text[pos] == '.') ++pos;
    return pos < text.size() && isDigit(text[pos]);
}

// "[r,g,b]" with plain digits: the only spelling the colour reader takes channel by channel.
bool isPlainColour(const std::string& value) {
    // The size test has to come first: front() and back() must not be called on an empty string,
    // and a single "[" must not serve as both brackets.
    if (value.size() < 2 || value.front() != '[' || value.back() != ']') return false;
    const std::string_view inner = std::string_view(value).substr(1, value.size() - 2);
    // channels counts commas, not numbers, so three channels mean a final count of 2. digits is
    // the length of the number being read and starts again at each comma.
    int channels = 0;
    size_t digits = 0;
    for (const char c : inner) {
        if (c == ',') {
            // A comma with no digit before it means an empty channel, as in "[,1,2]" or "[1,,2]".
            if (digits == 0) return false;
            ++channels;
            digits = 0;
        } else if (isDigit(c)) {
            ++digits;
        } else {
            // Spaces, signs and points end up here, so "[1, 2, 3]" is not the plain form.
            return false;
        }
    }
    // The last number has no comma after it and is checked here. "[31,87,143]" ends with channels
    // 2 and digits 3 and passes; "[1,2]" ends with channels 1, and "[1,2,]" with digits 0, so both
    // fail. Only the spelling is judged, not the size of the numbers.
    return digits > 0 && channels == 2;
}

// Any text is in form, so this never reports a row. Empty values do not reach it, because
// applySettingRows drops them first.
bool readText(std::string& setting, const std::string& value) {
    setting = value;
    return true;
}

// The converted value is stored before the form is judged, so false means "stored, but report it",
// not "left alone". The decimal, point and colour readers follow the same pattern.
bool readInteger(int& setting, const std::string& value) {
    setting = CF::toInt(value);
    return startsWithNumber(value);
}

bool readDecimal(float& setting, const std::string& value) {
    setting = CF::toFloat(value);
    return startsWithNumber(value);
}

// "y,x": the row is written with y first; a single number sets both.
bool readStartPoint(pf::Vec2& setting, const std::string& value) {
    // "12,7" gives y = "12" and x = "7", so the point becomes {7, 12}. The halves are swapped here
    // because the vector takes x first.
    const std::string y = CF::eraseTagRight(value, ",");
    const std::string x = CF::eraseTagLeft(value, ",");
    setting = {CF::toFloat(x), CF::toFloat(y)};
    return startsWithNumber(y) && startsWithNumber(x);
}

// CF::toColor decides the colour; isPlainColour only decides whether the row is reported, and does
// not undo what was stored.
bool readColour(pf::Color3B& setting, const std::string& value) {
    setting = CF::toColor(value);
    return isPlainColour(value);
}

bool readSwitch(bool& setting, const std::string& value) {
    // Only the exact word turns the switch off. Any other text, even the same word with a space
    // after it, turns it on and is not reported.
    setting = value != "しない";
    return true;
}

// Piece n of the list names entry n; entries without a piece keep their text.
template <size_t Count>
bool readList(const std::array<std::string*, Count>& settings, const std::string& value) {
    // With the value "A,B" entries 1 and 2 change and the others keep the text they had. Pieces
    // beyond Count are ignored, which also keeps the index inside the table. Count is a template
    // parameter because the event and info tables differ in length.
    const std::vector<std::string> pieces = CF::toVectorString(value, ",");
    for (size_t i = 0; i < pieces.size() && i < Count; ++i) *settings[i] = pieces[i];
    return true;
}

// The value replaces the whole set of screens: a screen it does not mention is switched off.
// "アイテム,メニュー" shows money on the item and menu screens and hides it on the status screen, and a
// value with none of the words hides it on all three.
bool readMoneyScreens(const std::string& value) {
    GC::IS_MONEY_VISIBLE_ITEM = contains(value, "アイテム");
    GC::IS_MONEY_VISIBLE_STATUS = contains(value, "ステータス");
    GC::IS_MONEY_VISIBLE_MENU = contains(value, "メニュー");
    return true;
}

bool readRareMoneyScreens(const std::string& value) {
    GC::IS_RARE_MONEY_VISIBLE_ITEM = contains(value, "アイテム");
    GC::IS_RARE_MONEY_VISIBLE_STATUS = contains(value, "ステータス");
    GC::IS_RARE_MONEY_VISIBLE_MENU = contains(value, "メニュー");
    // The gacha screen is known to the rare currency alone; the ordinary money row has no such
    // flag.
    GC::IS_RARE_MONEY_VISIBLE_GACHA = contains(value, "ガチャ");
    return true;
}

// Unlike the other readers that can return false, this one leaves the setting untouched when no
// word matches, so the default of 1 stays. The words are tried in order and the first one found
// wins.
bool readDescriptionType(const std::string& value) {
    if (contains(value, "リスト")) {
        GC::STATUS_DESC_TYPE = 1;
    } else if (contains(value, "ポップアップ")) {
        GC::STATUS_DESC_TYPE = 2;
    } else if (contains(value, "なし")) {
        GC::STATUS_DESC_TYPE = 0;
    } else {
        return false;
    }
    return true;
}

// "前" or anything else before the first ",", then "文字=<text>" or "アイコン=<file>".
bool readUnit(bool& front, std::string& text, std::string& icon, const std::string& value) {
    // The side is set whatever follows, so a value naming neither a text nor an icon still moves
    // the unit: it goes to the front for exactly "前", behind the amount otherwise.
    front = CF::eraseTagRight(value, ",") == "前";
    if (contains(value, "文字")) {
        // The icon file is left as it was; it does not matter while the unit text is not empty,
        // since the text takes precedence.
        text = CF::getTagValue(value, "=", "\n");
    } else if (contains(value, "アイコン")) {
        // An empty unit text is what makes the icon appear. Without this line the default text
        // would stay and hide the icon just named.
        text.clear();
        icon = CF::getTagValue(value, "=", "\n");
    }
    return true;
}

using SettingReader = bool (*)(const std::string& value);

// Every setting key, byte for byte, with the reader of its value.
const std::unordered_map<std::string_view, SettingReader>& settingReaders() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The keys are views of string literals, which also live that long; a key made from a
    // temporary string would dangle. The lambdas capture nothing, which is what lets them convert
    // to the plain function pointer SettingReader.
    static const std::unordered_map<std::string_view, SettingReader> readers = {
        {"#タイトル設定", [](const std::string& v) { return readText(GC::TITLE_SET, v); }},
        {"#タイトルスタートボタン", [](const std::string& v) { return readText(GC::TITLE_NEW_GAME, v); }},
        {"#タイトルロードボタン", [](const std::string& v) { return readText(GC::TITLE_LOAD_GAME, v); }},
        {"#初期キャラクター", [](const std::string& v) { return readInteger(GC::FIRST_CHARA_NO, v); }},
        {"#初期マップ", [](const std::string& v) { return readText(GC::FIRST_MAP_NAME, v); }},
        {"#初期位置", [](const std::string& v) { return readStartPoint(GC::FIRST_MAP_POS, v); }},
        {"#デフォルト足踏み間隔", [](const std::string& v) { return readDecimal(GC::DEFAULT_STEP_INTERVAL, v); }},
        {"#ステータス名", [](const std::string& v) { return readText(GC::MENU_STATUS_NAME, v); }},
        {"#アイテム名", [](const std::string& v) { return readText(GC::MENU_ITEM_NAME, v); }},
        {"#クエスト名", [](const std::string& v) { return readText(GC::MENU_QUEST_NAME, v); }},
        {"#ガチャ名", [](const std::string& v) { return readText(GC::MENU_GACHA_NAME, v); }},
        {"#バックログ名", [](const std::string& v) { return readText(GC::MENU_BACKLOG_NAME, v); }},
        {"#実績名", [](const std::string& v) { return readText(GC::MENU_ACHIEVEMENT_NAME, v); }},
        {"#セーブ名", [](const std::string& v) { return readText(GC::MENU_SAVE_NAME, v); }},
        {"#ロード名", [](const std::string& v) { return readText(GC::MENU_LOAD_NAME, v); }},
        {"#全体マップ名", [](const std::string& v) { return readText(GC::MENU_OVERALLMAP_NAME, v); }},
        {"#装備名", [](const std::string& v) { return readText(GC::MENU_EQUIP_NAME, v); }},
        {"#イベント名", [](const std::string& v) { return readList(kEventNames, v); }},
        {"#インフォ名", [](const std::string& v) { return readList(kInfoNames, v); }},
        {"#ステータスパス", [](const std::string& v) { return readText(GC::MENU_STATUS_PATH, v); }},
        {"#アイテムパス", [](const std::string& v) { return readText(GC::MENU_ITEM_PATH, v); }},
        {"#クエストパス", [](const std::string& v) { return readText(GC::MENU_QUEST_PATH, v); }},
        {"#実績パス", [](const std::string& v) { return readText(GC::MENU_ACHIEVEMENT_PATH, v); }},
        {"#セーブパス", [](const std::string& v) { return readText(GC::MENU_SAVE_PATH, v); }},
        {"#全体マップパス", [](const std::string& v) { return readText(GC::MENU_OVERALLMAP_PATH, v); }},
        {"#装備パス", [](const std::string& v) { return readText(GC::MENU_EQUIP_PATH, v); }},
        {"#ガチャパス", [](const std::string& v) { return readText(GC::MENU_GACHA_PATH, v); }},
        {"#バックログパス", [](const std::string& v) { return readText(GC::MENU_BACKLOG_PATH, v); }},
        {"#イベントパス", [](const std::string& v) { return readList(kEventPaths, v); }},
        {"#インフォパス", [](const std::string& v) { return readList(kInfoPaths, v); }},
        {"#インフォhtmlパス", [](const std::string& v) { return readText(GC::MENU_INFO_HTML_PATH, v); }},
        {"#お金表示", readMoneyScreens},
        {"#レアお金表示", readRareMoneyScreens},
        {"#お金単位",
         [](const std::string& v) {
             // The three targets belong together: side, text and icon of the same currency. The
             // next entry passes the rare currency's three.
             return readUnit(GC::IS_MONEY_UNIT_FRONT, GC::MONEY_UNIT_STR, GC::MONEY_UNIT_PATH, v);
         }},
        {"#レアお金単位",
         [](const std::string& v) {
             return readUnit(GC::IS_RARE_MONEY_UNIT_FRONT, GC::RARE_MONEY_UNIT_STR,
                             GC::RARE_MONEY_UNIT_PATH, v);
         }},
        {"#アイテム個数表示", [](const std::string& v) { return readSwitch(GC::IS_ITEM_QTY, v); }},
        {"#アイテムアイコン表示", [](const std::string& v) { return readSwitch(GC::IS_ITEM_ICON, v); }},
        {"#ステータス紹介文表示タイプ", readDescriptionType},
        {"#ステータス背景色", [](const std::string& v) { return readColour(GC::BACKGROUND_COLOR_STATUS, v); }},
        {"#アイテム背景色", [](const std::string& v) { return readColour(GC::BACKGROUND_COLOR_ITEM, v); }},
        {"#実績背景色", [](const std::string& v) { return readColour(GC::BACKGROUND_COLOR_ACHIEVEMENT, v); }},
        {"#全体マップ背景色", [](const std::string& v) { return readColour(GC::BACKGROUND_COLOR_OVERALLMAP, v); }},
        {"#見た目モード解放条件", [](const std::string& v) { return readText(GC::VISUAL_ENABLE_CONDITION, v); }},
        {"#見た目モード解放条件テキスト", [](const std::string& v) { return readText(GC::VISUAL_ENABLE_MESSAGE, v); }},
        {"#バッジベース色", [](const std::string& v) { return readColour(GC::BADGE_BASE_COLOR, v); }},
        {"#バッジアウトライン色", [](const std::string& v) { return readColour(GC::BADGE_OUTLINE_COLOR, v); }},
        {"#達成度項目", [](const std::string& v) { return readText(GC::COMPLETE_ITEMS, v); }},
        {"#広告挿入", [](const std::string& v) { return readText(GC::AD_VIEW_LIST, v); }},
        {"#アプリ名", [](const std::string& v) { return readText(GC::APP_NAME, v); }},
        {"#Twiiterタグ", [](const std::string& v) { return readText(GC::TWITTER_TAG, v); }},
        {"#アプリリンク", [](const std::string& v) { return readText(GC::APP_LINK, v); }},
        {"#レビューリンクios", [](const std::string& v) { return readText(GC::REVIEW_LINK_IOS, v); }},
        {"#レビューリンクandroid", [](const std::string& v) { return readText(GC::REVIEW_LINK_ANDROID, v); }},
        {"#サントラ", [](const std::string& v) { return readText(GC::MUSIC_LINK, v); }},
    };
    return readers;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // A NULL column yields a null pointer and is turned into an empty text, so a row with a NULL
    // value is later treated like one with an empty value. The bytes are copied because SQLite may
    // release them at the next step. The length is asked for after the text, so that it describes
    // the UTF-8 form just fetched.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return "";
    return {reinterpret_cast<const char*>(text),
            static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

// Rows that changed nothing or were misread, named for the one log line that reports them.
class SkippedRows {
public:
    // Builds one running text, for example "'#foo' (unknown name), '#bar' (empty value)"; the
    // separator is added before every name but the first.
    void add(const std::string& name, const char* why) {
        if (!names_.empty()) names_ += ", ";
        names_ += "'" + name + "' (" + why + ")";
    }
    void log() const {
        // Content without such rows logs nothing. The names go in as an argument of the format, so
        // a percent sign in a row name is printed as it stands.
        if (!names_.empty()) pf::Log::write("table_set rows ignored or misread: %s", names_.c_str());
    }

private:
    std::string names_;
};

// Takes each row through three checks in turn: known name, value not empty, value in form. The
// first two stop a row from changing anything, while the third is the reader's answer after it has
// run.
void applySettingRows(sqlite3_stmt* statement) {
    const auto& readers = settingReaders();
    SkippedRows skipped;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Both columns are copied out before the next step, in the order of the SELECT: name is 0,
        // value is 1.
        const std::string name = columnText(statement, 0);
        const std::string value = columnText(statement, 1);
        const auto reader = readers.find(name);
        if (reader == readers.end()) {
            skipped.add(name, "unknown name");
        } else if (value.empty()) {
            // Has to be tested before the reader is called: readText would replace the default
            // with an empty text, and readSwitch would take the empty value as "on".
            skipped.add(name, "empty value");
        } else if (!reader->second(value)) {
            skipped.add(name, "malformed value");
        }
    }
    skipped.log();
}

}  // namespace

void GC::initConfig() {
    // The resets come first so that rows only overlay defaults. If the database cannot be opened
    // or the query fails, the settings are left at these defaults. The getters see default values
    // for a moment even when the content overrides them.
    resetMenuDefaults();
    resetOtherDefaults();

    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db)) {
        // The query names no order, so if a key appears in several rows, the one SQLite returns
        // last decides. For list keys the rows overlap instead: a shorter later list replaces only
        // its first entries.
        if (DataBase::runSql(db, &statement, "SELECT name, value FROM main.table_set ")) {
            applySettingRows(statement);
        } else {
            // The message is read from the connection, so this has to happen before closeDb.
            pf::Log::write("cannot read table_set:%s", sqlite3_errmsg(db));
        }
    }
    // Reached on success and on both failures; statement is still null here if the database did
    // not open.
    DataBase::closeDb(db, &statement);
}

// ---- menu and skill kinds ----

GC::MenuType GC::getMenuType(const std::string& keyword) {
    // The lambda runs once, on the first call, and the finished table is const from then on. "ＨＰ"
    // is written in full-width letters, so the half-width spelling is not found.
    static const std::unordered_map<std::string, MenuType> types = [] {
        std::unordered_map<std::string, MenuType> table = {
            {"ステータス", MenuType::STATUS}, {"アイテム", MenuType::ITEM},
            {"実績", MenuType::ACHIEVEMENT},  {"セーブ", MenuType::SAVE},
            {"全体マップ", MenuType::OVERALL_MAP}, {"メニュー", MenuType::MENU},
            {"ＨＰ", MenuType::HP},           {"装備", MenuType::EQUIP},
            {"クエスト", MenuType::QUEST},    {"ガチャ", MenuType::GACHA},
            {"バックログ", MenuType::BACKLOG},
        };
        // "イベント1" becomes 101 + 1 - 1 = 101 and "イベント20" becomes 120, the value of EVENT_LAST.
        // Only these exact spellings exist, so "イベント0", "イベント01" and "イベント21" give NONE.
        for (int n = 1; n <= EVENT_BUTTON_COUNT; ++n) {
            table.emplace("イベント" + std::to_string(n),
                          static_cast<MenuType>(static_cast<int>(MenuType::EVENT_FIRST) + n - 1));
        }
        // The same scheme for pages: "インフォ1" is 201 and "インフォ9" is 209.
        for (int n = 1; n <= INFO_PAGE_COUNT; ++n) {
            table.emplace("インフォ" + std::to_string(n),
                          static_cast<MenuType>(static_cast<int>(MenuType::INFO_FIRST) + n - 1));
        }
        return table;
    }();
    const auto found = types.find(keyword);
    // find is used rather than operator[], which would not compile on the const table; a miss
    // becomes NONE instead of a new entry.
    return found == types.end() ? MenuType::NONE : found->second;
}

GC::SkillType GC::getSkillType(const std::string& keyword) {
    static const std::unordered_map<std::string, SkillType> types = {
        {"イベント", SKILL_EVENT},  {"フィニッシュ", SKILL_FINISH}, {"攻撃", SKILL_ATTACK},
        {"回復", SKILL_RECOVERY}, {"無敵", SKILL_INVINCIBLE},
    };
    const auto found = types.find(keyword);
    return found == types.end() ? SKILL_NONE : found->second;
}

namespace {

// The name and icon settings of a menu kind; null for kinds without an entry.
struct MenuEntry {
    // Points at the live setting rather than a copy, so a lookup made after a new initConfig gives
    // the new text.
    const std::string* name = nullptr;
    const std::string* path = nullptr;
};

MenuEntry menuEntry(GC::MenuType type) {
    using MenuType = GC::MenuType;
    const int number = static_cast<int>(type);
    const int eventFirst = static_cast<int>(MenuType::EVENT_FIRST);
    const int infoFirst = static_cast<int>(MenuType::INFO_FIRST);
    // The numbered kinds between FIRST and LAST have no enumerators of their own, so they are
    // caught by range before the switch. The two bounds also keep the index inside the tables: 105
    // gives index 4, which is button 5, and 120 gives index 19, the last one.
    if (number >= eventFirst && number <= static_cast<int>(MenuType::EVENT_LAST)) {
        return {kEventNames[number - eventFirst], kEventPaths[number - eventFirst]};
    }
    // 201 gives index 0 and 209 index 8, the ends of the nine-entry tables.
    if (number >= infoFirst && number <= static_cast<int>(MenuType::INFO_LAST)) {
        return {kInfoNames[number - infoFirst], kInfoPaths[number - infoFirst]};
    }
    switch (type) {
        case MenuType::STATUS: return {&GC::MENU_STATUS_NAME, &GC::MENU_STATUS_PATH};
        case MenuType::ITEM: return {&GC::MENU_ITEM_NAME, &GC::MENU_ITEM_PATH};
        case MenuType::ACHIEVEMENT: return {&GC::MENU_ACHIEVEMENT_NAME, &GC::MENU_ACHIEVEMENT_PATH};
        case MenuType::SAVE: return {&GC::MENU_SAVE_NAME, &GC::MENU_SAVE_PATH};
        case MenuType::OVERALL_MAP: return {&GC::MENU_OVERALLMAP_NAME, &GC::MENU_OVERALLMAP_PATH};
        case MenuType::MENU: return {&GC::MENU_MENU_NAME, &GC::MENU_MENU_PATH};
        case MenuType::EQUIP: return {&GC::MENU_EQUIP_NAME, &GC::MENU_EQUIP_PATH};
        case MenuType::QUEST: return {&GC::MENU_QUEST_NAME, &GC::MENU_QUEST_PATH};
        case MenuType::GACHA: return {&GC::MENU_GACHA_NAME, &GC::MENU_GACHA_PATH};
        case MenuType::BACKLOG: return {&GC::MENU_BACKLOG_NAME, &GC::MENU_BACKLOG_PATH};
        // NONE, HP and numbers without an enumerator, such as one read from a saved game, end here
        // with both pointers null, which the getters turn into an empty text.
        default: return {};
    }
}

}  // namespace

// Returns a copy, so the caller's text does not change when the settings are configured again; it
// has to ask anew to see new content.
std::string GC::getMenuName(MenuType type) {
    const MenuEntry entry = menuEntry(type);
    return entry.name ? *entry.name : std::string();
}

std::string GC::getMenuPath(MenuType type) {
    const MenuEntry entry = menuEntry(type);
    return entry.path ? *entry.path : std::string();
}
