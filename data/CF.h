// The game's toolkit and game-state functions. Static members only; the definitions live in
// data/ and toolkit/, one file per area.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "platform/core/Types.h"
#include "toolkit/CAudioManager.h"

namespace pf {
class Node;
class Scene;
}

class CF {
public:
    CF() = delete;

    // ---- Tag strings and lists ----
    // Parameter texts are lines of "key:value"; keys are found by a plain search anywhere in the
    // text, the first occurrence wins, and absent keys read as the empty text. Numbers inside
    // values read leniently: leading white space, an optional sign, digits; trailing text is
    // ignored and a piece without digits reads 0.

    // Menu slots of the map screen and the menu window: slot -> (kind, (flag, text)).
    using MapMenu = std::map<int, std::pair<GC::MenuType, std::pair<bool, std::string>>>;

    // The text after the first `startTag` (from the start when it is empty) up to the next
    // `endTag` or the end, trimmed of spaces (0x20 only). Absent start tag or empty end tag: "".
    static std::string getTagValue(const std::string& text, const std::string& startTag,
                                   const std::string& endTag);
    // The number at the start of a text, read as list pieces are read (saturating at the int
    // range, resp. the float range); whatever follows it is ignored.
    static int toInt(const std::string& text);
    static float toFloat(const std::string& text);
    // The part after the first `tag`; the whole text when the tag is empty or absent.
    static std::string eraseTagLeft(const std::string& text, const std::string& tag);
    // The part before the first `tag`; the whole text when absent, "" when the tag is empty.
    static std::string eraseTagRight(const std::string& text, const std::string& tag);

    // Pieces between separators; empty pieces are dropped, nothing is trimmed. An empty
    // separator gives the whole text as one piece.
    static std::vector<std::string> toVectorString(const std::string& text,
                                                   const std::string& separator);
    // Comma lists of numbers; out-of-range numbers saturate at the limits of the type.
    static std::vector<int> toVectorInt(const std::string& text);
    static std::vector<float> toVectorFloat(const std::string& text);
    // "x,y"; missing parts read 0.
    static pf::Vec2 toVec2(const std::string& text);
    // "[r,g,b]"; each channel keeps the low 8 bits of its number; "" gives white.
    static pf::Color3B toColor(const std::string& text);

    static std::string toString(const std::vector<int>& numbers);
    // Six significant digits, as a text stream writes them by default.
    static std::string toString(const std::vector<float>& numbers);
    // The separator goes before an element only once something has been written.
    static std::string toString(const std::vector<std::string>& texts,
                                const std::string& separator);
    // "[slot,kind,flag,text]" entries in slot order, joined by "##:##".
    static std::string toString(const MapMenu& menus);
    // Reads what toString(MapMenu) writes; the first entry of a slot wins.
    static MapMenu toMapMenuType(const std::string& text);

    // Replaces every occurrence, never rescanning inserted text; an empty search does nothing.
    static void replaceStr(std::string& text, const std::string& search,
                           const std::string& replacement);
    // Replaces the first occurrence; an empty search inserts at the start.
    static void replaceFirstStr(std::string& text, const std::string& search,
                                const std::string& replacement);

    // ---- Letters and shortening ----
    // A letter is one byte for printable ASCII and the line breaks 0x0A-0x0D, and three bytes
    // (fewer at the very end of the text) for every other leading byte.

    // The text cut into letters; joining them gives the text back.
    static std::vector<std::string> toVectorLetter(const std::string& text);
    // The first line of the text, kept to 3 x `width` bytes ("。" always fits); "…" marks a cut.
    static std::string omitStr(const std::string& text, int width);

    // ---- Flags, warps and achievements ----
    // Flags and warp destinations belong to the running game and live in its working slot (0)
    // of the player database; cross-game flags and achievements are shared by every game. The
    // setters write at once. When the databases cannot be opened nothing changes and the
    // readers answer "" or false.

    // Both texts are lists split at "\n" (empty pieces dropped) and paired by position.
    static void setFlag(const std::string& names, const std::string& values);
    // Nothing happens unless both lists have the same, non-zero length. A name holding "*" is a
    // pattern: it sets every existing flag it matches with SQL's LIKE ("*" and "%" any run, "_"
    // any one character, ASCII letters in any case) and creates none.
    static void setFlags(const std::vector<std::string>& names, const std::vector<std::string>& values);
    // "" when the flag is unset.
    static std::string getFlag(const std::string& name);
    static void setGlobalFlag(const std::string& names, const std::string& values);
    static void setGlobalFlags(const std::vector<std::string>& names,
                               const std::vector<std::string>& values);

    // A map already listed keeps its row, nearest-facility mark included.
    static void setEntryWarp(const std::string& mapName);
    static void setDeleteWarp(const std::string& mapName);
    // Afterwards exactly this map is the nearest facility; it becomes a destination if needed.
    static void setNearestFacility(const std::string& mapName);

    // Whether the achievement is obtained (number 0 never is). Adds the missing rows of the
    // content's achievements to the player database as a side effect.
    static bool isAlreadyAchievement(int no);
    // Obtains the achievement and reveals its hint; true only when it was recorded as newly
    // obtained, which is when callers present it.
    static bool setAchievement(int no);
    // Reveals the hint; always true.
    static bool setAchievementHint(int no);
    // Revokes the achievement and hides its hint again.
    static void setDeleteAchievement(int no);
    // The achievement's name from the content; "" when there is none.
    static std::string getAchievement(int no);

    // ---- Conditions ----
    // A condition line reads kind ":" left side, operator, right side, e.g. "フラグ:door==1" or
    // "アイテム:3>=2". Placeholders are expanded before the line is parsed.

    // The operators in the order they are searched for: "==", "!=", ">=", "<=", ">", "<". Of a
    // condition only these texts (with "=" standing for "==" and "!=") ever reach SQL.
    static const std::string opStr[6];
    // Whether the line holds for the running game. `node` matters only to the kinds "座標" and
    // "向き", which read it as an event sprite (false for any other node). An empty line holds;
    // a malformed line, an unknown kind and unusable databases make it false.
    static bool isIf(const std::string& condition, pf::Node* node);

    // ---- Title looks ----
    // Parses the title looks of GC::TITLE_SET into GameApp::titleSets, the last block of the text
    // first, and makes the first block's look current. Does nothing while the list is filled.
    static void setTitleSet();
    // ---- Placeholders ----
    // Shown texts carry placeholders between "%" signs: read-only counters ("%SYSTEM_RO_MONEY%"),
    // timers ("%TIMER_" tag, time code, "%") and script variables ("%name%", "%%name%%"). They
    // are expanded against the running game just before a text is used; whatever cannot be
    // resolved becomes "＊＊＊" and a lone "%" is dropped, so no shown text holds a "%".

    static void conversionString(std::string& text);
    static void conversionStringForReadOnly(std::string& text);
    static void conversionStringForTimer(std::string& text);
    // "%%name%%" -> "%name%" wherever the name holds no "%".
    static void toLocalVariableFormat(std::string& text);
    // Seconds (negative counts as 0) in the form of a time code: "_S", "_M", "_H", "_D" the
    // whole seconds, minutes, hours, days; "_s" and "_m" two digits within the minute and hour;
    // "_h" and "_d" the whole hours and days in two digits; any other code "h:mm:ss".
    static std::string getTimeFormat(std::int64_t seconds, const std::string& code);

    // ---- Script variables ----
    // Names keep their delimiters: "%name%" belongs to one game and is saved with it,
    // "%%name%%" is shared by all games, kept in the running game under "%name%" and written to
    // the player database as soon as its value changes. Names not framed by "%" are ignored.

    static void setVariable(const std::string& name, const std::string& value, bool append = false);
    // `write` false only fills the running game (loading, content defaults).
    static void setGlobalVariable(const std::string& name, const std::string& value, bool append,
                                  bool write);
    // With `add` the number is added to the current value; the result saturates at 32 bits.
    static void setVariableInt(const std::string& name, int number, bool add);
    // The value with its placeholders expanded; "" for an unknown variable.
    static std::string getVariable(const std::string& name);
    static void setVariableErase(const std::string& name);
    // Removes a variable listed as cross-game from the running game and deletes its saved row.
    static void setGlobalVariableErase(const std::string& name);

    // ---- Map menus and defeated enemies ----

    // True when the slot exists and one of its three values changed; slots are never added.
    static bool setMapMenu(int slot, GC::MenuType type, bool enabled, const std::string& text);
    static bool setMapMenuInMenu(int slot, GC::MenuType type, bool enabled,
                                 const std::string& text);
    // A copy of the slot; (NONE, false, "") for a slot that does not exist.
    static MapMenu::mapped_type getMapMenu(int slot);
    static MapMenu::mapped_type getMapMenuInMenu(int slot);
    // Records the enemy of a map event as fought; its revival counter starts again at 5.
    static void setTmpEnemyData(int no, float currentHp, const std::string& status);

    // ---- Sound playback ----
    // Interface sounds and system music come from "SYSTEM/sound/", effects from "sound/effect/",
    // music from "sound/bgm/". Effects return the sound-effect engine's play id (-1 when the file
    // cannot be played); music returns the music manager's record, null with "missing file:%s"
    // in the log when the file cannot be opened.

    // Interface sounds are named by their ".ogg" names; the ".mp3" of the same name is played.
    static int playSystemEffect(const std::string& name, bool loop = false);
    static int playEffect(const std::string& name, bool loop = false);
    // loopCount -1 loops for ever, 0 plays once.
    static CAudioManager::STRUCT_SOUND_DATA* playSystemBackgroundMusic(const std::string& name, int loopCount);
    static CAudioManager::STRUCT_SOUND_DATA* playBackgroundMusic(const std::string& name, int loopCount);
    // A ","-separated list of stems of one piece, played in step with the first; the volumes
    // and effect texts go to the tracks by position when there is one per track (otherwise every
    // track takes the first volume and keeps its effects). Stops at the first missing track.
    static void playBackgroundMusic(const std::string& names, int loopCount, const std::vector<float>& volumes,
                                    const std::vector<std::string>& effects);

    // ---- Platform bridge ----
    // The title scene; every way back to the title goes through here.
    static pf::Scene* createTitleScene();
    static void openUrl(const std::string& url);
    static void openReview();
    // Shares the text with the game's hashtag and link, and the picture when there is one.
    static void openTwitter(const std::string& text, const std::string& picturePath);
    // The same share without hashtag and without picture.
    static void openLINE(const std::string& text, const std::string& picturePath);
    // The key names the notification, so cancelling with the same key reaches it.
    static void pushLocalNotification(const std::string& key, const std::string& title, const std::string& subtitle,
                                      const std::string& body, double seconds);
    static void cancelLocalNotification(const std::string& key);
    static void openAd();
    static void setBanner(bool show);
    // Called once when the field starts; there is nothing to record.
    static void loggingGeneral();

    // ---- Saving and loading the running game ----
    // The running game is written to and read from the working slot 0 only; the automatic and
    // numbered saves are copies of it (DataBase::copyData).

    // Replaces slot 0's summary row and lists in one transaction; false (slot 0 unchanged) when
    // any of it fails.
    static bool saveTmpDb();
    // Replaces the running game by slot 0, or by a new game when the slot is empty. A slot that
    // cannot be read whole gives a new game as well, and false.
    static bool loadTmpDb();
    // Saves to slot 0, then copies it to the automatic slot and to the game's numbered slot;
    // true only when all of it succeeded.
    static bool overwriteSave();
    // Appends every content skill with a number above 0 to the skill table; false (nothing
    // appended) when the skills cannot be read.
    static bool initSkillData();
    // Loads the content's default variables into a game that has none.
    static void initVariable();
    // Makes the content character the player character: its name and sprite file.
    static void setCharacter(int no);

    // ---- Money, items, equipment and party ----
    // Money and rare money stay within 0..MONEY_MAX and their spent totals stop at MONEY_MAX.
    // An owned count changes within 0..ITEM_QTY_MAX; an entry at 0 stays listed. Nothing here
    // writes the database.

    static constexpr int MONEY_MAX = 999999999;
    static constexpr int ITEM_QTY_MAX = 99;

    // A spend larger than the money held spends only what was there.
    static void setMoney(int amount);
    static void setRareMoney(int amount);
    // Changes an owned count, or adds the content's item with max(amount, 0). True only when an
    // entry was added.
    static bool setItemQty(int no, int amount);
    static void setItemIsUnread(int no, bool unread);
    static bool setEquipQty(int no, int amount);
    static void setEquipIsUnread(int no, bool unread);
    // Puts an owned piece (0: nothing) on the character and takes it off anyone else; the
    // character's current HP is lowered to its new maximum. False for a piece not owned or an
    // unknown character.
    static bool setEquipOfCharacter(int characterNo, int equipNo);
    // The same for the piece shown on the map, which changes no value.
    static bool setVisualEquipOfCharacter(int characterNo, int equipNo);
    // Index in the owned equipment of the piece the character wears; -1 when none.
    static int getEquipIdx(int characterNo);
    // The special text of the piece the character wears; "" when none.
    static std::string getEquipSpecial(int characterNo);

    // A character that joined before comes back with its state; the first member becomes the
    // player character.
    static void setEntryParty(int no);
    // Never removes the last member. True when the leader changed.
    static bool setDeleteParty(int no);
    // Moves the member to the front; true when the leader changed.
    static bool setHeadParty(int no);
    // Sprite files of the companions shown on the map.
    static bool setEntryMapPartys(const std::string& file, bool onlyIfAbsent);
    static bool setDeleteMapPartys(const std::string& file);

    // Kinds of status value.
    enum StatusKind : int { STATUS_CURRENT_HP = 0, STATUS_MAX_HP = 1, STATUS_ATK = 2, STATUS_DEF = 3 };
    static constexpr float MAX_HP_CAP = 800;
    static constexpr float ATK_DEF_CAP = 999;
    // The character's value with the worn piece, truncated; 0 for an unknown character. Any
    // other kind reads the current HP.
    static int getStatusValue(int characterNo, int kind);
    static float getHp(int characterNo);
    static float getCurrentHp(int characterNo);
    static float getAtk(int characterNo);
    static float getDef(int characterNo);
    // What a piece of `level` adds to a base value: base x (1 + 0.5 x level) + level / 5
    // (integer division). `n` is not used.
    static float calcEquipValue(float base, int n, int level);
};
