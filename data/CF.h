// The game's toolkit and game-state functions; the definitions live in data/ and toolkit/, one
// file per area.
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

namespace CF {

    // ---- Tag strings and lists ----
    // Parameter texts are lines of "key:value"; keys are found by a plain search anywhere in the
    // text, the first occurrence wins, and absent keys read as the empty text. Numbers inside
    // values read leniently: leading white space, an optional sign, digits; trailing text is
    // ignored and a piece without digits reads 0.

    // Menu slots of the map screen and the menu window: slot -> (kind, (flag, text)).
    using MapMenu = std::map<int, std::pair<GC::MenuType, std::pair<bool, std::string>>>;

    // The text after the first `startTag` (from the start when it is empty) up to the next
    // `endTag` or the end, trimmed of spaces (0x20 only). Absent start tag or empty end tag: "".
    std::string getTagValue(const std::string& text, const std::string& startTag,
                                   const std::string& endTag);
    // The number at the start of a text, read as list pieces are read (saturating at the int
    // range, resp. the float range); whatever follows it is ignored.
    int toInt(const std::string& text);
    float toFloat(const std::string& text);
    // The part after the first `tag`; the whole text when the tag is empty or absent.
    std::string eraseTagLeft(const std::string& text, const std::string& tag);
    // The part before the first `tag`; the whole text when absent, "" when the tag is empty.
    std::string eraseTagRight(const std::string& text, const std::string& tag);

    // Pieces between separators; empty pieces are dropped, nothing is trimmed. An empty
    // separator gives the whole text as one piece.
    std::vector<std::string> toVectorString(const std::string& text,
                                                   const std::string& separator);
    // Comma lists of numbers; out-of-range numbers saturate at the limits of the type.
    std::vector<int> toVectorInt(const std::string& text);
    std::vector<float> toVectorFloat(const std::string& text);
    // "x,y"; missing parts read 0.
    pf::Vec2 toVec2(const std::string& text);
    // "[r,g,b]"; each channel keeps the low 8 bits of its number; "" gives white.
    pf::Color3B toColor(const std::string& text);

    std::string toString(const std::vector<int>& numbers);
    // Six significant digits, as a text stream writes them by default.
    std::string toString(const std::vector<float>& numbers);
    // The separator goes before an element only once something has been written.
    std::string toString(const std::vector<std::string>& texts,
                                const std::string& separator);
    // "[slot,kind,flag,text]" entries in slot order, joined by "##:##".
    std::string toString(const MapMenu& menus);
    // Reads what toString(MapMenu) writes; the first entry of a slot wins.
    MapMenu toMapMenuType(const std::string& text);

    // Replaces every occurrence, never rescanning inserted text; an empty search does nothing.
    void replaceStr(std::string& text, const std::string& search,
                           const std::string& replacement);
    // Replaces the first occurrence; an empty search inserts at the start.
    void replaceFirstStr(std::string& text, const std::string& search,
                                const std::string& replacement);

    // ---- Letters and shortening ----
    // A letter is one byte for printable ASCII and the line breaks 0x0A-0x0D, and three bytes
    // (fewer at the very end of the text) for every other leading byte.

    // The text cut into letters; joining them gives the text back.
    std::vector<std::string> toVectorLetter(const std::string& text);
    // The first line of the text, kept to 3 x `width` bytes ("。" always fits); "…" marks a cut.
    std::string omitStr(const std::string& text, int width);

    // ---- Flags, warps and achievements ----
    // Flags and warp destinations belong to the running game and live in its working slot (0)
    // of the player database; cross-game flags and achievements are shared by every game. The
    // setters write at once. When the databases cannot be opened nothing changes and the
    // readers answer "" or false.

    // Both texts are lists split at "\n" (empty pieces dropped) and paired by position.
    void setFlag(const std::string& names, const std::string& values);
    // Nothing happens unless both lists have the same, non-zero length. A name holding "*" is a
    // pattern: it sets every existing flag it matches with SQL's LIKE ("*" and "%" any run, "_"
    // any one character, ASCII letters in any case) and creates none.
    void setFlags(const std::vector<std::string>& names, const std::vector<std::string>& values);
    // "" when the flag is unset.
    std::string getFlag(const std::string& name);
    void setGlobalFlag(const std::string& names, const std::string& values);
    void setGlobalFlags(const std::vector<std::string>& names,
                               const std::vector<std::string>& values);

    // A map already listed keeps its row, nearest-facility mark included.
    void setEntryWarp(const std::string& mapName);
    void setDeleteWarp(const std::string& mapName);
    // Afterwards exactly this map is the nearest facility; it becomes a destination if needed.
    void setNearestFacility(const std::string& mapName);

    // Whether the achievement is obtained (number 0 never is). Adds the missing rows of the
    // content's achievements to the player database as a side effect.
    bool isAlreadyAchievement(int no);
    // Obtains the achievement and reveals its hint; true only when it was recorded as newly
    // obtained, which is when callers present it.
    bool setAchievement(int no);
    // Reveals the hint; always true.
    bool setAchievementHint(int no);
    // Revokes the achievement and hides its hint again.
    void setDeleteAchievement(int no);
    // The achievement's name from the content; "" when there is none.
    std::string getAchievement(int no);

    // ---- Conditions ----
    // A condition line reads kind ":" left side, operator, right side, e.g. "フラグ:door==1" or
    // "アイテム:3>=2". Placeholders are expanded before the line is parsed.

    // The operators in the order they are searched for: "==", "!=", ">=", "<=", ">", "<". Of a
    // condition only these texts (with "=" standing for "==" and "!=") ever reach SQL.
    extern const std::string opStr[6];
    // Whether the line holds for the running game. `node` matters only to the kinds "座標" and
    // "向き", which read it as an event sprite (false for any other node). An empty line holds;
    // a malformed line, an unknown kind and unusable databases make it false.
    bool isIf(const std::string& condition, pf::Node* node);

    // ---- Title looks ----
    // Parses the title looks of GC::TITLE_SET into GameApp::titleSets, the last block of the text
    // first, and makes the first block's look current. Does nothing while the list is filled.
    void setTitleSet();
    // ---- Placeholders ----
    // Shown texts carry placeholders between "%" signs: read-only counters ("%SYSTEM_RO_MONEY%"),
    // timers ("%TIMER_" tag, time code, "%") and script variables ("%name%", "%%name%%"). They
    // are expanded against the running game just before a text is used; whatever cannot be
    // resolved becomes "＊＊＊" and a lone "%" is dropped, so no shown text holds a "%".

    void conversionString(std::string& text);
    void conversionStringForReadOnly(std::string& text);
    void conversionStringForTimer(std::string& text);
    // "%%name%%" -> "%name%" wherever the name holds no "%".
    void toLocalVariableFormat(std::string& text);
    // Seconds (negative counts as 0) in the form of a time code: "_S", "_M", "_H", "_D" the
    // whole seconds, minutes, hours, days; "_s" and "_m" two digits within the minute and hour;
    // "_h" and "_d" the whole hours and days in two digits; any other code "h:mm:ss".
    std::string getTimeFormat(std::int64_t seconds, const std::string& code);

    // ---- Script variables ----
    // Names keep their delimiters: "%name%" belongs to one game and is saved with it,
    // "%%name%%" is shared by all games, kept in the running game under "%name%" and written to
    // the player database as soon as its value changes. Names not framed by "%" are ignored.

    void setVariable(const std::string& name, const std::string& value, bool append = false);
    // `write` false only fills the running game (loading, content defaults).
    void setGlobalVariable(const std::string& name, const std::string& value, bool append,
                                  bool write);
    // With `add` the number is added to the current value; the result saturates at 32 bits.
    void setVariableInt(const std::string& name, int number, bool add);
    // The value with its placeholders expanded; "" for an unknown variable.
    std::string getVariable(const std::string& name);
    void setVariableErase(const std::string& name);
    // Removes a variable listed as cross-game from the running game and deletes its saved row.
    void setGlobalVariableErase(const std::string& name);

    // ---- Map menus and defeated enemies ----

    // True when the slot exists and one of its three values changed; slots are never added.
    bool setMapMenu(int slot, GC::MenuType type, bool enabled, const std::string& text);
    bool setMapMenuInMenu(int slot, GC::MenuType type, bool enabled,
                                 const std::string& text);
    // A copy of the slot; (NONE, false, "") for a slot that does not exist.
    MapMenu::mapped_type getMapMenu(int slot);
    MapMenu::mapped_type getMapMenuInMenu(int slot);
    // Records the enemy of a map event as fought; its revival counter starts again at 5.
    void setTmpEnemyData(int no, float currentHp, const std::string& status);

    // ---- Sound playback ----
    // Interface sounds and system music come from "SYSTEM/sound/", effects from "sound/effect/",
    // music from "sound/bgm/". Effects return the sound-effect engine's play id (-1 when the file
    // cannot be played); music returns the music manager's record, null with "missing file:%s"
    // in the log when the file cannot be opened.

    // Interface sounds are named by their ".ogg" names; the ".mp3" of the same name is played.
    int playSystemEffect(const std::string& name, bool loop = false);
    int playEffect(const std::string& name, bool loop = false);
    // loopCount -1 loops for ever, 0 plays once.
    CAudioManager::STRUCT_SOUND_DATA* playSystemBackgroundMusic(const std::string& name, int loopCount);
    CAudioManager::STRUCT_SOUND_DATA* playBackgroundMusic(const std::string& name, int loopCount);
    // A ","-separated list of stems of one piece, played in step with the first; the volumes
    // and effect texts go to the tracks by position when there is one per track (otherwise every
    // track takes the first volume and keeps its effects). Stops at the first missing track.
    void playBackgroundMusic(const std::string& names, int loopCount, const std::vector<float>& volumes,
                                    const std::vector<std::string>& effects);

    // ---- Platform bridge ----
    // The title scene; every way back to the title goes through here.
    pf::Scene* createTitleScene();
    void openUrl(const std::string& url);
    void openReview();
    // Shares the text with the game's hashtag and link, and the picture when there is one.
    void openTwitter(const std::string& text, const std::string& picturePath);
    // The same share without hashtag and without picture.
    void openLINE(const std::string& text, const std::string& picturePath);
    // The key names the notification, so cancelling with the same key reaches it.
    void pushLocalNotification(const std::string& key, const std::string& title, const std::string& subtitle,
                                      const std::string& body, double seconds);
    void cancelLocalNotification(const std::string& key);
    void openAd();
    void setBanner(bool show);
    // Called once when the field starts; there is nothing to record.
    void loggingGeneral();

    // ---- Saving and loading the running game ----
    // The running game is written to and read from the working slot 0 only; the automatic and
    // numbered saves are copies of it (DataBase::copyData).

    // Replaces slot 0's summary row and lists in one transaction; false (slot 0 unchanged) when
    // any of it fails.
    bool saveTmpDb();
    // Replaces the running game by slot 0, or by a new game when the slot is empty. A slot that
    // cannot be read whole gives a new game as well, and false.
    bool loadTmpDb();
    // Saves to slot 0, then copies it to the automatic slot and to the game's numbered slot;
    // true only when all of it succeeded.
    bool overwriteSave();
    // Appends every content skill with a number above 0 to the skill table; false (nothing
    // appended) when the skills cannot be read.
    bool initSkillData();
    // Loads the content's default variables into a game that has none.
    void initVariable();
    // Makes the content character the player character: its name and sprite file.
    void setCharacter(int no);

    // ---- Money, items, equipment and party ----
    // Money and rare money stay within 0..MONEY_MAX and their spent totals stop at MONEY_MAX.
    // An owned count changes within 0..ITEM_QTY_MAX; an entry at 0 stays listed. Nothing here
    // writes the database.

    inline constexpr int MONEY_MAX = 999999999;
    inline constexpr int ITEM_QTY_MAX = 99;

    // A spend larger than the money held spends only what was there.
    void setMoney(int amount);
    void setRareMoney(int amount);
    // Changes an owned count, or adds the content's item with max(amount, 0). True only when an
    // entry was added.
    bool setItemQty(int no, int amount);
    void setItemIsUnread(int no, bool unread);
    bool setEquipQty(int no, int amount);
    void setEquipIsUnread(int no, bool unread);
    // Puts an owned piece (0: nothing) on the character and takes it off anyone else; the
    // character's current HP is lowered to its new maximum. False for a piece not owned or an
    // unknown character.
    bool setEquipOfCharacter(int characterNo, int equipNo);
    // The same for the piece shown on the map, which changes no value.
    bool setVisualEquipOfCharacter(int characterNo, int equipNo);
    // Index in the owned equipment of the piece the character wears; -1 when none.
    int getEquipIdx(int characterNo);
    // The special text of the piece the character wears; "" when none.
    std::string getEquipSpecial(int characterNo);

    // A character that joined before comes back with its state; the first member becomes the
    // player character.
    void setEntryParty(int no);
    // Never removes the last member. True when the leader changed.
    bool setDeleteParty(int no);
    // Moves the member to the front; true when the leader changed.
    bool setHeadParty(int no);
    // Sprite files of the companions shown on the map.
    bool setEntryMapPartys(const std::string& file, bool onlyIfAbsent);
    bool setDeleteMapPartys(const std::string& file);

    // Kinds of status value.
    enum StatusKind : int { STATUS_CURRENT_HP = 0, STATUS_MAX_HP = 1, STATUS_ATK = 2, STATUS_DEF = 3 };
    inline constexpr float MAX_HP_CAP = 800;
    inline constexpr float ATK_DEF_CAP = 999;
    // The character's value with the worn piece, truncated; 0 for an unknown character. Any
    // other kind reads the current HP.
    int getStatusValue(int characterNo, int kind);
    float getHp(int characterNo);
    float getCurrentHp(int characterNo);
    float getAtk(int characterNo);
    float getDef(int characterNo);
    // What a piece of `level` adds to a base value: base x (1 + 0.5 x level) + level / 5
    // (integer division). `n` is not used.
    float calcEquipValue(float base, int n, int level);
}  // namespace CF
