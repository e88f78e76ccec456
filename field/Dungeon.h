// The field scene: one object per visit of a map. It is a colour layer that `createScene` puts
// into a new engine scene of its own; code that needs the field scene while it runs finds it
// with `getRunning`.
//
// The object is also the shared state of the script machinery: the interpreter (script/) and the
// executors (present/) are member functions of this class and work directly on the members
// below (script cursor, running flags, message styles, queues, layers).
//
// Ownership: the event lists hold plain pointers. The scene graph owns every sprite, and
// removing a sprite from its parent is what destroys it.
//
// Coordinates: tiles count x to the right and y downwards from the top-left tile; map points are
// pixels inside the tiled map node, origin at its bottom-left, y upwards; a screen point is a
// map point plus the tiled map's position. A tile is 32 pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/GameRecords.h"
#include "field/BattleData.h"
#include "field/FieldConstants.h"
#include "field/RouteSearch.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "platform/graphics/Sprite.h"
#include "present/MessageStyles.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"

namespace pf {
class Application;
class FiniteAction;
class ColorLayer;
class Label;
class Layer;
class MenuItem;
class Sprite;
class TileLayer;
class TiledMap;
class Touch;
class TouchListener;
}  // namespace pf

class CEvent;
class SheetAnimation;
class TalkWindow;

namespace effect {
struct StepKeys;
}

class Dungeon : public pf::ColorLayer, public FieldConstants {
public:
    using ANODE = RouteNode;
    using AMAP = RouteSearch;

    // The picture of an event whose sprite sheet plays inside it, and of a player without image.
    static constexpr const char* kTransparentImage = sysfile::kTransparentPicture;
    // The message typewriter's schedule on this layer; a tap that shows the page stops it.
    static constexpr const char* kTypewriterKey = "effectTextTick";
    // The schedule of `tick` on this layer, from the end of the start delay until a map change.
    static constexpr const char* kTickKey = "tick";

    // ---- records ----

    using STRUCT_MESSAGE_TACHIE_DATA = fieldscene::STRUCT_MESSAGE_TACHIE_DATA;
    using STRUCT_MESSAGE_SET = fieldscene::STRUCT_MESSAGE_SET;
    using STRUCT_BATTLE_DATA = fieldscene::STRUCT_BATTLE_DATA;

    // Observers of the interpreter; tests record or act there. One set for the process, so that
    // it is in place before `createScene` (whose init already dispatches the automatic event's
    // first line). An empty hook does nothing.
    struct ScriptHooks {
        std::function<bool(Dungeon& field, const std::string& line)> runLine;
        // Told of every change of the script's target, before `setCurrentEventFromWhoStr` moves
        // the cursor: the who string and the line text as the command gave them.
        std::function<void(Dungeon& field, const std::string& who, const std::string& line)> targetChanged;
    };
    static ScriptHooks scriptHooks;

    // ---- life cycle ----

    // A new scene holding a new, initialised field layer, not yet running; the caller replaces
    // the running scene with it. The map, position, facing, load flag and fade time come from
    // the running game. The scene stays empty when the layer cannot be initialised.
    static pf::Scene* createScene();
    // The field layer of the running scene: a direct child of it, as `createScene` builds it.
    // Null when another kind of scene runs or none does.
    static Dungeon* getRunning();

    ~Dungeon() override;
    // Builds the scene from the running game; false only when the colour layer cannot be
    // initialised. A map file that cannot be loaded is logged and an empty map (0 x 0 tiles, no
    // layers) stands in: the bands, the party and the events are built all the same, and taps
    // find no tile. Music: a game from a load resumes its own list; otherwise the map's list
    // replaces the playing one unless it is the same or the automatic event's first line begins
    // with "#BGM:". The entry saves to the working and the automatic slot unless the automatic
    // event does more than music and event loading (`isInitEventOnly`); an entry from a load
    // saves under the same rule once the map name has shown, so not while its automatic script
    // still runs.
    virtual bool init();

    // ---- touch (the first refuses taps until the start delay has passed) ----
    virtual bool onTouchBegan(const pf::Touch& touch);
    virtual void onTouchMoved(const pf::Touch& touch);
    virtual void onTouchEnded(const pf::Touch& touch);
    virtual void onTouchCancelled(const pf::Touch& touch);

    // ---- scene ----

    // Starts the running game's music list unless it is the one last started here.
    void playBGM();
    // The event becomes current at line 0 with its own number (0 for none).
    void setCurrentEvent(CEvent* event);
    // The player's image: the leader's shown or worn piece where the map shows equipment.
    void updatePlayerForEquipVisible();
    // One follower behind the last party member, one drawing order below the player.
    void addMapParty(const std::string& imagePath);
    // Re-adds the party sprites, leader last, so the leader draws above followers of equal order.
    void reorderParty();

    // ---- field update and touch ----

    // The 0.01-second update, scheduled under the key "tick" once the start delay has passed.
    void tick(float dt);
    void tickTrackingMask();

    // ---- map grid, map events and coordinates ----

    // The collision grid from the layer "hit" (flip bits stripped; the layer is hidden), or a
    // free grid of the map's size without it; the base copy equals it.
    void setMapData();
    // Writes one cell; a tile outside the grid is ignored. The base copy is not touched.
    void setMapDataFromEventPos(const pf::Vec2& tile, int value);
    // Hides the first event of that number other than the player and stops it from blocking or
    // starting; its tile is recomputed.
    void disableEvent(int number);
    // The same for one event (not the player), leaving the grid as it is.
    void disableEventNoUpdateMapData(CEvent* event);
    // The first event of `events` with that number; null when none.
    CEvent* getEvent(int number) const;
    // Every non-empty line of the text holds for the player; an empty text holds.
    bool isIfs(const std::string& text) const;
    // Applies an event's option lines: "#" starts each piece, there is no escape, and the guards
    // "#無効:" / "#有効:" decide whether the pieces behind them apply.
    void setOptions(CEvent* event, std::string options);
    // Every non-empty line starts with "#BGM" or "#イベントロード" (an empty list too); any line
    // beginning with "#BGM" counts as music.
    bool isInitEventOnly(const std::vector<std::string>& lines) const;
    // The event-load command's work: adds the events of the text's load tag once. Here and at map
    // entry a row whose image cannot be loaded is skipped with one log line.
    void doEventLoad(const std::string& text);
    void debugMap();

    static int getBaseZForEvent(float tileY);
    pf::Vec2 getMapPositionFromTilePos(const pf::Vec2& tile) const;
    // Where an event sprite stands for a tile centre: 18 pixels lower.
    static pf::Vec2 convertEventPosition(const pf::Vec2& point);
    pf::Rect getTileRect(const pf::Vec2& tile) const;
    // The tile whose rectangle holds the point, edges included: on a shared edge the right-hand
    // column and the upper row win. (-1, -1) when none.
    pf::Vec2 getTilePosFromMapPosition(const pf::Vec2& point) const;
    pf::Vec2 getTilePosFromScreenPosition(const pf::Vec2& point) const;
    pf::Vec2 getMapPositionFromScreenPosition(const pf::Vec2& point) const;
    pf::Vec2 getScreenPositionFromMapPosition(const pf::Vec2& point) const;
    // The tiled map position that shows the tile's 10 x 10 area in the field.
    pf::Vec2 getTileMapPositionFromPos(const pf::Vec2& tile) const;

    // ---- route search ----

    // The route from start to goal, the goal first and the start last; empty when there is
    // none. Outside a script it stays inside the player's 10 x 10 area, during one it may use
    // the whole map.
    std::vector<pf::Vec2> getRoute(const pf::Vec2& start, const pf::Vec2& goal);
    // One search from the prepared `routeSearch`.
    bool searchRoute();
    // Builds the route of `routeSearch` from the tile back to the start.
    void traceRoute(const pf::Vec2& tile);

    // ---- timers, terrain-tile lists and asynchronous lines ----

    void progressTimer();
    void runTerrainEffectEvent();
    void runAsyncEvent();

    // ---- walking, taps and area scrolling ----

    // An event of this start type counts on its tile for taps, arrivals and walk targets (and
    // blocks it while visible): any type but 0, 3 and 6, which never start by a tap or a step.
    static bool countsOnItsTile(int startType);

    void searchNextTPosRoute(const pf::Vec2& tile);
    void tickMoveEvent();
    bool isPassableRoot(const pf::Vec2& tile);
    void updateToCurrentMapData(const pf::Vec2& tile);
    static float getMoveDistance(int index);
    CEvent* getEventFromPos(const pf::Vec2& tile) const;
    int getObjFromPos(const pf::Vec2& tile) const;
    void correctionPos(CEvent* event);
    pf::Vec2 getSMapAreaPosFromTilePos(const pf::Vec2& tile) const;
    bool isDMapLeftEdge(const pf::Vec2& tile) const;
    bool isDMapRightEdge(const pf::Vec2& tile) const;
    bool isDMapTopEdge(const pf::Vec2& tile) const;
    bool isDMapBottomEdge(const pf::Vec2& tile) const;

    // ---- terrain effects and footsteps ----

    void updateTerrainEffect(CEvent* event);
    void setTerrainEffect(CEvent* event, const pf::Vec2& tile);
    void progressFootStep(CEvent* event, const pf::Vec2& oldTile);

    // ---- menu bar and map-name band ----

    // Rebuilds one menu-bar slot (1..5) from the running game.
    void updateMapMenu(int slot);
    // Rebuilds every menu-bar slot that shows the kind, in slot order.
    void updateMapMenusOfType(GC::MenuType type);
    void updateBadges();
    // Uncovers the top band and shows the map name; the first call after entry fades it in.
    void visibleMapDisplay();
    // Covers the top band and, unless a scroll runs, hides the map name at once.
    void hiddenMapDisplay();
    void setDisableMenuWindow();

    // ---- field menus and window openers ----

    void popUpMenu(GC::MenuType type, bool byScript, const std::string& text);
    bool preMenu();
    bool isMenuActived() const;
    void popUpStatusWindow();
    void popUpItemWindow();
    void popUpAchievementWindow();
    void popUpSaveWindow();
    void popUpOverallMapWindow();
    void popUpMenuWindow();
    void popUpEquipWindow();
    void popUpQuestWindow();
    void popUpGachaWindow();
    void popUpBacklogWindow();
    void popUpInfoWindow(int page);
    void doEventButton(int button);
    void viewOverallMap(bool openedByEvent, bool withSpots);
    bool setItemEvent(int eventNo, int line);
    void feedBackItem();
    void feedBackGacha();
    void feedBackInput();
    void popDownMenuChildWindow();
    void goTitle();
    void doEventAchievementSetDelete(const std::string& text);
    void adViewDidReceiveAd(const std::string& name);
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message);
    void adViewWillPresentScreen(const std::string& name);
    void startReward();
    void adViewDidDismissScreen(const std::string& name);
    void endReward(float dt);
    // Hands the result to the installed call-back once and removes it.
    void runRewardCallback(bool rewarded);
    void adViewWillDismissScreen(const std::string& name);
    void adViewWillLeaveApplication(const std::string& name);
    void reward(const std::string& name, const std::string& currency, double amount);

    // ---- field battle ----

    void startBattle();
    void doBattle();
    void popUpAcButton();
    void endBattle();
    bool isBattleEndStatus();
    void pauseBattle();
    void resumeBattle();
    void setBattleLabelString(const std::string& text);
    STRUCT_EQUIP_DATA getCurrentEquipData() const;
    void setBattleSkillDataFromEquipData();
    void rouletteAcAction();
    float getCalcAcRouletteSpeed();
    void rouletteAcActionSelect();
    void effectSkill(int no, bool isPlayer);
    void doSkill(int no, bool isPlayer);
    void effectSkillEnd(bool isPlayer);
    pf::Node* getSkillEffectNode(bool isPlayer) const;
    void stopSkillEffect(bool isPlayer);
    void pauseSkillEffect(bool isPlayer);
    void resumeSkillEffect(bool isPlayer);
    static float calcBattleRecoverySizeWidth(const STRUCT_SKILL_DATA& skill);
    static float calcBattleCostSizeWidth(const STRUCT_SKILL_DATA& skill);
    void doDamage(bool toPlayer, int attack);
    void doRecovery(bool toPlayer, int amount);
    void doInvincible(bool toPlayer, int turns);
    void effectLifeDamage(bool isPlayer, int damage);
    void effectLifeRecovery(bool isPlayer, int amount);
    void effectLifeInvincible(bool isPlayer);
    void updateLifeInvincible(bool isPlayer);
    void effectDamagePlayer();
    void effectDamageEnemy();
    void effectDamageMiss(bool isPlayer);
    void effectRecoveryMiss(bool isPlayer);
    void effectFinishMiss(bool isPlayer);
    void effectInvincibleMiss(bool isPlayer);
    void effectMissLabel(const pf::Vec2& position);

    // ---- defeated-enemy revival ----

    void proceedTmpEnemyRestoreCount(bool force);

    // ---- interpreter: script lines and dispatch ----

    // The run step: dispatches the line under the cursor. Nothing while a timer, call-back,
    // asynchronous or terrain list runs; ends the script without a current event or when no
    // keyword takes the line. Asked for while a line is being dispatched, it is only recorded
    // and carried out once that line's handler has returned, so steps never nest.
    void runEvent();
    // The line dispatcher: removes the message window unless the line opens a message or a
    // choice, then runs the handler of the line's keyword; false when no keyword begins the
    // line. `scriptHooks.runLine` sees every line first; a line no keyword takes counts as
    // taken when that hook answers true (tests stand in commands of their own that way).
    bool runEvent(const std::string& line);
    // Column event<line + 1> of the `table_event` row; "" for NULL, a missing row, a line index
    // outside 0..29 and a content database that does not open. Reads the content database
    // alone: one open, one select, one close.
    std::string getEventText(int eventNo, int line) const;

    // ---- interpreter: inline commands ----

    void runEventNovelTelop(const std::string& line);
    void runEventEnemyRevival(const std::string& line);
    // The running game into the working slot and onto the automatic save, in one commit.
    void runEventTmpSave(const std::string& line);
    void runEventForceSave(const std::string& line);
    // Opens the save window; the script goes on when it closes.
    void runEventSaveWindow(const std::string& line);

    // ---- interpreter: run, step and end ----

    // Ends a script run: windows (the talk window too) removed, styles reset, bands uncovered,
    // terrain following back on for every event of `events` (the party too, as the run step
    // cleared it on all of them).
    // The cursor stays unless a return event takes its place. Waits still pending are void.
    void endEvent();
    // An empty operation: the game keeps no event log.
    void addEventLog(const std::string& text, const std::string& source);
    // One step of a task batch: dispatches the first queued line; an empty queue ends task mode
    // and continues the script. A line the dispatcher refuses is logged and skipped.
    void runEventNextTask();
    // How many run steps are nested in one another right now: 1 inside a handler of the
    // stepper, 0 outside any script step.
    int getStepDepth() const { return stepDepth; }
    // A script that never waits must not freeze the game: past this many lines in one frame the
    // stepper goes on at the next frame. The shortest such loop takes about a quarter of a frame
    // for them; a count, so that runs stay deterministic.
    static constexpr int kScriptLinesPerFrame = 1000;

    // ---- interpreter: jumps and command conditions ----

    // Takes the first "#ジャンプ:" alternative of the line that names a line or a row and whose
    // conditions hold, and runs from there; with none the script goes on with the next line.
    void runEventJumpTo(const std::string& line);
    // Every "条件:" value of the text's lines holds for the player; lines without one hold.
    bool isIfsFromParameters(const std::string& text) const;

    // ---- interpreter: call-back lists ----

    // Runs a call-back text at once, outside the script cursor: its "#" pieces in order, the
    // guards "#無効:" / "#有効:" ending it early, a "#ジャンプ:" that names a target and holds
    // turning it into a script run; the pieces' own continue steps change nothing meanwhile.
    void runCallBackEvent(const std::string& text);
    // The one way a list becomes a script run: the list's pass flag is dropped so that the
    // jump may run its target line, and the event current now comes back when that run ends
    // (the player stands in when none is current).
    void startScriptFromList(const std::string& jump, bool& passFlag);

    // ---- interpreter: task batches ----

    // "#イベントタスク:": queues the command after the line's second "#" ("追加", "上書き"),
    // empties the queue ("リセット", "上書き") or runs it ("実行").
    void runEventTask(const std::string& line);
    // Leaves task mode and forgets the queue.
    void runEventEndTask();

    // ---- interpreter: wait, load and mini-game commands ----

    // "#停止:": goes on after "時間:" seconds, at the next action update without it.
    void runEventDelay(const std::string& line);
    // "#タップ待ち:": a transparent full-screen catcher; a tap on it goes on and removes it.
    void runEventWaitTap(const std::string& line);
    // "#イベントロード:": loads the events of every load tag of the line, then goes on.
    void runEventLoad(const std::string& line);
    // "#ミニゲーム:": no mini-game is played; the script goes on.
    void runEventMiniGame(const std::string& line);

    // ---- interpreter: flags, strings, variables and timers ----

    // A name with "値:" sets one flag; otherwise every other text line is a "name:value" pair and
    // all of them are set in one transaction.
    void runEventSetFlag(const std::string& line);
    void runEventSetGlobalFlag(const std::string& line);
    void runEventVariable(const std::string& line);
    // Shows the text in the caption band; the same text again leaves the band as it is.
    void runEventStringAdd(const std::string& line);
    void runEventStringRemove(const std::string& line);

    // ---- executors: continuation ----

    // The continue step: the script goes on by one line (or the task batch by one task).
    // Nothing while a timer, terrain, call-back or asynchronous list is stepped through.
    void feedBackEvent();
    // The continue step under the name bound into `nextFuncs`.
    void runNextEvent();
    // The queued call-backs as one sequence of call-back actions on the field scene, so they run
    // at a later action update, unless the waits are cut short before; the queue is empty
    // afterwards.
    void runNextFuncs();
    // A continue step for a wait that ends later (an action's or a capture's call-back): it does
    // nothing once the wait was cut short, by a jump button or the end of the script.
    std::function<void()> continueAfterWait();
    // Cuts every pending wait short (a jump-button tap): delays and other timed waits come to
    // nothing, the walkers of a move command stop where they stand and a balloon waiting for a
    // tap goes, so none of them moves the script on afterwards.
    void cancelWaits();
    // Releases the menu-bar blocker.
    void setEnableMenuWindow();

    // ---- executors: command targets ----

    // The event a who string names for a one-target command; null when none.
    CEvent* getEventFromWhoStr(const std::string& who, CEvent* defaultEvent) const;
    // The events a who string names for a many-target command; possibly empty.
    std::vector<CEvent*> getEventsFromWhoStr(const std::string& who, CEvent* defaultEvent) const;
    // Sets the script cursor from a jump target (a who string and a 1-based line text) without
    // running anything; the row that runs next.
    int setCurrentEventFromWhoStr(std::string who, std::string line);

    // ---- messages: styles, the message window and typewriter, message and backlog commands ----

    // Reads the style keys of a script line into the record: every key is looked up first, then
    // applied in a fixed order, so a later key wins over an earlier one for the same member.
    void setMessageSet(const std::string& text, STRUCT_MESSAGE_SET* set);
    void runEventMessageSet(const std::string& line);
    void runEventBackLogSet(const std::string& line);
    void runEventTelopSet(const std::string& line);
    // Shows the message page by page; the script goes on once the last page has been read.
    void runEventMessage(const std::string& line);
    // Writes the pages straight into the backlog and goes on at once.
    void runEventBackLog(const std::string& line);

    // The message window, or in append mode the one already open.
    Window* popUpMessageWindow();
    // The open message window (the HUD child with its tag); null when there is none.
    Window* getMessageWindow() const;
    void popDownMessageWindow();
    // Places, moves and removes the standing portraits and their background from the style.
    void setupTachie();
    // A new portrait: the picture file, else the look of that event (on the map, else in the
    // content database) in the cell "立ち絵向き:" names, an empty source naming the player;
    // null when it is neither.
    pf::Sprite* createTachie(const std::string& source, const std::string& direction);
    void effectText(const std::string& page);
    // One letter of the page; the typewriter's schedule.
    void effectTextTick(float dt);
    void effectTextEnd();
    // Types the rest of the page at once.
    void effectTextSkip();
    void setIsInputWaitMessageWindow(bool show);
    // The next page, or the end of the message, which continues the script on a later frame.
    void nextMessage();

    // The text of a message, backlog or telop line: everything after "テキスト:" and a line
    // break, else the line without the keyword and the byte after it; placeholders expanded.
    static std::string getCommandText(const std::string& line, const std::string& keyword);
    // Blanks that take up the room of a shown text: a label of them drawn from the same origin
    // ends where the text ended.
    static std::string getLeadIn(const std::string& shown);
    // Pages of at most three lines, up to the first NUL; stretches of line breaks alone give none.
    static std::vector<std::string> toPages(const std::string& text);
    // Starts the running state of a text command on the record; returns the text tag it had,
    // the tag of the newest label an appended text continues.
    static int beginTextRun(STRUCT_MESSAGE_SET& set);
    // The pages of a text command: its text, after the lead-in of the label with the remembered
    // tag inside `textParent` when the record appends, cut into the record's pages.
    static void prepareTextPages(STRUCT_MESSAGE_SET& set, const std::string& line, const std::string& keyword,
                                 int rememberedTag, const pf::Node* textParent);
    // An appended page adds to the newest backlog entry: without its leading blanks, after a
    // line break when the added text began with one.
    static void appendToNewestBacklog(const std::string& page, bool leadingNewLine);
    // A label of the record's font and colour, as every script text is shown.
    static pf::Label* createTextLabel(const std::string& text, const STRUCT_MESSAGE_SET& set);

    // ---- telops, choices, jump buttons and confirm dialogs ----

    // "#テロップ:": the caption over the dimmed screen; the script goes on once it has closed,
    // or at once when the next line appends to it ("追記:する") and the layer stays.
    void runEventTelop(const std::string& line);
    // Opens the telop layer, fading in; the seconds until it shows (0 when it was open).
    float popUpTelopLayer();
    // Shows one page, fading in above the bottom band; nothing once the telop no longer runs.
    void effectTelop(const std::string& page);
    // The next page, or the end of the telop.
    void nextTelop();
    // Fades out and removes every text of the telop layer.
    void removeTelopMessage();
    // Fades the layer out and removes it; the seconds until it is gone.
    float popDownTelopLayer();

    // "#選択肢:": one panel per option whose guards let it through; a tap jumps to its target.
    void runEventChoice(const std::string& line);
    // A new, empty choice panel on the HUD layer, bottom on the bottom band, unfolding.
    Window* popUpChoiceWindow();
    // Removes the message window and every choice panel.
    void popDownChoiceWindow();

    // "#確認ダイアログ:": the modal question; its buttons jump or go on.
    void runEventConfirmWindow(const std::string& line);
    // "#ジャンプボタン:": shows a jump button and goes on, or with "削除" slides it out first.
    void runEventJumpButton(const std::string& line);
    // Shows the button that the entry's second line names (a label, ":", a 1-based line) at the
    // right screen edge; false when the entry names no complete button.
    bool doJumpButton(const std::string& entry);
    // The jump-button panel for a text or a picture (".png"); its tap runs the line of that
    // event's row at once, cutting every running presentation and wait short.
    Window* popUpJumpButtonWindow(const std::string& text, int line, int eventNo);
    // Removes the message, choice, telop, jump-button and text-input windows.
    void popDownJumpButtonWindow();

    // ---- interpreter and executors: event properties ----

    // Each "#基本情報変更:" block of the line to the event its who string names, then the
    // script goes on.
    void runEventSetBasicInfo(const std::string& line);
    // Disables the event of each "#イベント無効" block (the running row's without a number), then
    // the script goes on.
    void runEventDisable(const std::string& line);

    // ---- executors and handlers of later families ----

    void runEventTimer(const std::string& line);
    void runEventBattle(const std::string& line);

    // Applies the basic settings of the text (visibility, collision, start method, layer, drawing
    // order, stepping, facing, shadow, terrain, opacity) to the event; null changes nothing.
    // The player never takes collision or start method.
    void doEventSetBasicInfo(CEvent* event, const std::string& text);

    // ---- executors and handlers: characters, movement, the enemy gauge, battles, treasures ----

    // "#吹き出し:": a balloon over the event of "誰:"; one that waits for a tap holds the script.
    void runEventBalloon(const std::string& line);
    // "#移動:": every piece's move starts at once (two for one event chain); the script goes on
    // when the last mover has arrived. A target in a one-shot jump puts the move off by 0.01 s.
    void runEventMove(const std::string& line);
    // The per-piece commands: each "#足踏み:", "#向き:", "#向き変化:" or "#グラフィック:" of the
    // line to its executor, then the script goes on.
    void runEventStep(const std::string& line);
    void runEventTurn(const std::string& line);
    void runEventTurnChange(const std::string& line);
    void runEventGraphic(const std::string& line);

    // A picture balloon (its sheet playing) or a text balloon over the event: "削除" takes the
    // attached one off, "継続" attaches it, any other parameter puts it up once with tag 50 and
    // sets `isWaitingTap`. False only then, when the script is to wait; true for a null event
    // and for nothing to show.
    bool setBalloon(CEvent* event, const std::string& text);
    // One walk-step frame: toggled (empty value), "左" or "右", on every target of "誰:".
    void doEventStep(const std::string& text);
    // A facing word, "PLAYER", an event number or -N for a party member, on every target.
    void doEventTurn(const std::string& text);
    // The idle action of the text for the one event of "誰:".
    void doEventTurnChange(const std::string& text);
    // Parses the idle-action text into the event and keeps `actionEvents` in step with it.
    void setTurnChange(CEvent* event, const std::string& text);
    // The sheet of "#グラフィック:", placeholders expanded, on every target of "誰:", or on the
    // event given. A sheet that cannot be loaded leaves the event as it is.
    void doEventGraphic(const std::string& text);
    void doEventGraphic(CEvent* event, const std::string& text);
    // The drawing order a layer name stands for; -1 for a name outside the table.
    static int toLocalZorder(const std::string& name);
    // The 40 x 40 rectangle around the event's feet.
    static pf::Rect getEventRect(const CEvent* event);

    // One move of a "#移動:" piece: the mover's route, speed and flags, and the mover listed in
    // `movingEvents`; a mover already listed chains the move onto the end of its route.
    void setEventMove(const std::string& piece);

    // "#敵HP表示:": shows or hides the enemy gauge; goes on when it has slid or at once.
    void runEventEnemyHpVisibled(const std::string& line);
    // The hit-point gauge of that map event in the top band (tag 25), or its slide out; the
    // seconds the caller waits for the slide, 0 when nothing slides.
    float doEventEnemyHpVisibled(bool show, int eventNo, float seconds);
    // "#回復:": the party's hit points up to their maximum, never down.
    void runEventRecovery(const std::string& line);

    // "#宝エフェクト:": a copy of the running event rises and fades; the event is disabled.
    void runEventTreasureEffect(const std::string& line);
    // "#宝箱エフェクト:": the chest opens for good and its content rises out of it.
    void runEventTreasureBoxEffect(const std::string& line);

    // ---- talks and text input ----

    // "#トーク:": every "#" of the line starts an entry; the entries show one by one, each
    // waiting for a tap on the talk window unless asynchronous, and the script goes on after
    // the last one with the window still open. An end entry ("#トーク:終了") waits for the
    // window's end button, which closes it.
    void runEventTalk(const std::string& line);
    // The next queued entry, or, with none left, the script goes on.
    void nextEventTalk();
    // Shows one entry, opening the window for the first; true when the entry does not wait,
    // so the next one follows at once.
    bool doEventTalk(const std::string& entry);
    // Closes the talk window and the script goes on.
    void endEventTalk();
    // One spacer of that height under the talk's newest line, in place of the others, so that
    // the line stays above the panels standing over the bottom band; nothing without a window.
    void setPaddingEventTalk(float height);
    // The open talk window; null when there is none.
    TalkWindow* getTalkWindow() const;
    // "#ユーザー入力:": the text-input window over the whole screen, with a jump button in the
    // top-left corner above it when the line names one; the script goes on once the answer is
    // stored in the variable, or at the jump.
    void runEventInputUser(const std::string& line);

    // ---- the outside world: reviews, sharing, links, notifications, ads ----

    void runEventReview(const std::string& line);
    void runEventTwitter(const std::string& line);
    void runEventLINE(const std::string& line);
    // A share of the line's text and picture through `open`, after the continue step.
    void runEventShare(const std::string& line, const std::string& keyword,
                       void (*open)(const std::string& text, const std::string& picturePath));
    void runEventBrowser(const std::string& line);
    void runEventLocalNotification(const std::string& line);
    void runEventBanner(const std::string& line);
    void runEventFullAd(const std::string& line);
    // Waits for the video: the ad listener hands the real reward to `rewardCallback`, which goes
    // on, or takes the target when the player was not rewarded.
    void runEventFullMovieAd(const std::string& line);

    // ---- screenshots and the tap image ----

    // "#スクリーンショット:": the screen, at twice its size, into the running game's picture
    // folder; the script goes on 0.01 s after the file is written, or at once when it is not.
    void runEventScreenShot(const std::string& line);
    // "#タップ画像:": a picture over a dimmed screen until the player taps.
    void runEventTapImage(const std::string& line);
    // Captures the screen under the name and continues the script 0.01 s after the file is
    // written (the step then carries the wait action's tag); a capture that fails goes on at once.
    void captureThenContinue(const std::string& name, std::function<void(const std::string& fullPath)> onSaved = {});
    // Captures the screen at twice its size under the name in the writable folder; the field
    // scene stays alive until one of the call-backs has run.
    void captureScreen(const std::string& name, std::function<void(const std::string& fullPath)> onSaved,
                       std::function<void()> onFailed);
    // A name a script gives for a file of the game's own folders: no "/" and no "..".
    static bool isPlainFileName(const std::string& name);
    void onTapImageTapped(pf::MenuItem* item, const std::function<void()>& resume);

    // ---- achievements ----

    // "#実績登録:": obtains the achievement; a new one is captured and, unless "エフェクト:" is
    // "いいえ", announced by a banner that waits for a tap.
    void runEventAchievementSet(const std::string& line);
    // "#実績解除:": revokes every achievement the line names.
    void runEventAchievementSetDelete(const std::string& line);

    // ---- quests ----

    // "#クエスト:": moves the line's quests on, writes the working slot's rows in one
    // transaction and, for a single entry with "画面表示:" "する", shows its banner until a tap.
    void runEventQuestSet(const std::string& line);

    // ---- the new game and the way to the title ----

    // "#ニューゲーム:": the running game goes to the automatic slot and a new game takes its
    // place with what the line carries over; the new game is saved to slots 0 and -1.
    void runEventNewGameSet(const std::string& line);
    // "#タイトル画面:": a fade to the title, taps swallowed meanwhile; the script never goes on.
    void runEventGoTitle(const std::string& line);

    // ---- the ending screen ----

    // "#エンディングメニュー:": the completion figure with one icon per category, captured and
    // offered for sharing with an end and a review button; the end button moves the game on to
    // the line's start map, counts the ending, saves it and goes on with the script.
    void runEventEndingMenu(const std::string& line);
    // ---- executors and handlers: effects on events and shadows, map information, screen ----

    // "#エフェクト:" / "#影エフェクト:": the line's steps, one after another, on events or on their
    // shadows; the executor goes on with the script.
    void runEventEffect(const std::string& line);
    void runEventShadowEffect(const std::string& line);
    // "#エフェクトリピート停止:" / "#影エフェクトリピート停止:": the repeats of the events of
    // "誰:" (or of their shadows) end at the end of their cycles; the script waits for that
    // unless "非同期:" is "する".
    void runEventEffectStop(const std::string& line);
    void runEventShadowEffectStop(const std::string& line);
    // Runs step `index` of the list; its end, or at once an asynchronous step, runs the next step,
    // and the last one goes on with the script. A step naming no event ends the command there.
    void doEventEffect(int index, std::vector<std::string>& steps);
    // The same on the shadow of the step's event; an event without a shadow counts as none.
    void doEventShadowEffect(int index, std::vector<std::string>& steps);
    // Polls every 0.01 s until no target's cycle is still stopping; each one that has stopped gets
    // its snapshot back at once (an event also its facing and, unless the map scrolls, its tile).
    // Then the script goes on.
    void waitingEffectStop(std::vector<CEvent*>& events);
    void waitingShadowEffectStop(std::vector<pf::Sprite*>& shadows);
    // "#マップ情報変更:": tiles of one layer shown or hidden, blocking or free, animated once or
    // repeating; "リピート:" "停止" ends their repeats. Waits "時間:" with tag 40 unless asynchronous.
    void runEventSetMapInfo(const std::string& line);
    void waitingSetMapInfoStop(std::vector<pf::Sprite*>& tiles);
    // "#画面移動:": pans the map to the area of a tile, or of the player's for "元の位置".
    void runEventScreenMove(const std::string& line);
    // "#画面エフェクト:": flash, shake, zoom and turn of the field together; waits "時間:" (and a
    // one-time shake) unless asynchronous.
    void runEventScreenEffect(const std::string& line);
    // The black frame around the field (tag 52), made once; the existing one afterwards.
    pf::Layer* createScreenEffectFrame();

    // ---- executors and handlers: pictures and sheet animations ----

    // "#ドット画像追加:" / "#画像追加:": each block of the line adds one picture, then the script
    // goes on.
    void runEventDotImageAdd(const std::string& line);
    void runEventImageAdd(const std::string& line);
    // "#ドット画像エフェクト:" / "#画像エフェクト:": every "#" piece of the line is one step; the
    // executor goes on with the script.
    void runEventDotImageEffect(const std::string& line);
    void runEventImageEffect(const std::string& line);
    // "#ドット画像エフェクトリピート停止:" / "#画像エフェクトリピート停止:": the repeats of the pictures
    // of "タグ:" end at the end of their cycles; the script waits for that unless "非同期:" is
    // "する". A line of the animation stop looks for sheet animations instead of dot images.
    void runEventDotImageEffectStop(const std::string& line);
    void runEventImageEffectStop(const std::string& line);
    // "#アニメーション:": a sheet animation made from its file (or the one the tag names, changed
    // in place) placed on a tile and played; the script waits for one pass unless it loops or
    // is asynchronous. "削除" removes the tagged animation.
    void runEventAnimation(const std::string& line);
    // "#アニメーションエフェクト:" / "#アニメーションエフェクトリピート停止:": the dot-image effect and
    // its stop on the animations the tags name.
    void runEventAnimationEffect(const std::string& line);
    void runEventAnimationEffectStop(const std::string& line);

    // One dot image: a picture centred on a tile, drawn with nearest-neighbour sampling, on the
    // field scene at a named drawing order or on the tiled map above a tile layer ("fg" by
    // default). Nothing is added without a file, a tag or both coordinates, for a tag in use, a
    // picture that does not load or a map without that layer and without "fg".
    void doEventDotImageAdd(const std::string& text);
    // Runs step `index` of the list on the dot image (or sheet animation) its tag names; a step
    // naming none is skipped. The last step goes on with the script.
    void doEventDotImageEffect(int index, std::vector<std::string>& steps);
    // Polls every 0.01 s until no picture's cycle is still stopping; each one that has stopped
    // gets its snapshot back at once (place, colour, opacity, scale). Then the script goes on.
    void waitingDotImageEffectStop(std::vector<pf::Sprite*>& pictures);
    // One image on the field scene: at a point (the centre of the screen by default), at a
    // displayed size or fitted into the visible size, at a named drawing order (0, behind the
    // map, by default).
    void doEventImageAdd(const std::string& text);
    void doEventImageEffect(int index, std::vector<std::string>& steps);
    void waitingImageEffectStop(std::vector<pf::Sprite*>& pictures);

    // The picture of that tag; null when none.
    pf::Sprite* getDotImage(const std::string& tag) const;
    pf::Sprite* getImage(const std::string& tag) const;
    // The sheet animation of that name ("anim_" and its tag): the first child of that name that
    // is one, of the field scene, else of the tiled map; null when none.
    SheetAnimation* getSheetAnimation(const std::string& name) const;

    // ---- executors and handlers: grid effects, shaders, masks and particles ----

    // "#グリッドエフェクト:": one step per "#" piece; the executor goes on with the script.
    void runEventGridEffect(const std::string& line);
    // "#シェーダ:", "#マスク:", "#パーティクル:": each block of the line to its executor, then the
    // script goes on once.
    void runEventShader(const std::string& line);
    void runEventMask(const std::string& line);
    void runEventParticle(const std::string& line);
    // Runs step `index`: the grid action on the picture's grid node, then the next step (at once
    // when asynchronous or without a target); past the last step the script goes on.
    void doEventGridEffect(int index, std::vector<std::string>& steps);
    // Draws the picture of "ノード:" and "タグ:" through the kind's fragment file.
    void doEventShader(const std::string& text);
    // Adds a hole to the mask (made by the first command) or deletes one hole or the whole mask.
    void doEventMask(const std::string& text);
    // Adds the particle system "particle_" + tag on a tile or on the field scene, or deletes it.
    void doEventParticle(const std::string& text);
    // Puts a mask hole's centre 16 points above the map point, on the screen; nothing for null.
    void setMaskPosition(pf::Node* node, const pf::Vec2& mapPoint);
    // The picture a grid effect or a shader command names: a screen image ("画像"), a dot image
    // ("ドット画像") or the sheet animation "anim_" + tag ("アニメーション") on the field scene,
    // else on the tiled map, also once a grid node has wrapped it; null for none.
    pf::Sprite* getPictureTarget(const std::string& kind, const std::string& tag) const;
    // Removes a picture from the scene, and the grid node that wraps it with it.
    static void removePicture(pf::Node* picture);

    // ---- interpreter and executors: sound ----

    // "#BGM:", "#効果音:" and "#効果音+:": the line is cut into pieces at each occurrence of its
    // keyword and the pieces are carried out in order, each with the line's first piece as its
    // lead (the first piece, and any piece that repeats it, with an empty lead); then the script
    // goes on. After "#BGM:" the running game's volume and effect lists follow the playing tracks.
    void runEventBGM(const std::string& line);
    void runEventSoundEffect(const std::string& line);
    void runEventSoundEffectPlus(const std::string& line);
    // One piece of "#BGM:" (music on the mixer "bgm") or "#効果音:" (streamed effects on the
    // mixer "se"): the mixer form, the map's music list or a file. Music keeps `current_bgms`,
    // `playingBgm` and the first track's play state in the running game in step.
    void doEventSound(const std::string& piece, const std::string& lead, bool isEffect);
    // One piece of "#効果音+:": keyed effects of the sound-effect manager, with defaults from
    // the lead piece.
    void doEventSoundEffectPlus(const std::string& piece, const std::string& lead);

    // ---- menu commands, the map change, inventory and party commands, security points ----

    // "#メニュー画面:": the window of the kind name; the script goes on when it closes, at once
    // for a kind that opens none. "#セーブ画面:" comes here as "メニュー画面:セーブ".
    void runEventOpenMenu(const std::string& line);
    // "#メニュー設定:": registers ("登録"), deletes ("削除") or changes a menu-bar slot. A slot
    // that changed is rebuilt, a registration after its entrance animation; then the script goes
    // on.
    void runEventMenuSet(const std::string& line);
    // "#子メニュー設定:": the same on the menu screen's entries, without animation or rebuild.
    void runEventMenuInMenuSet(const std::string& line);
    // "#上下メニュー設定:": the bands around the field in or out of the screen, their colours and
    // the map name; "デフォルト:はい" applies the default looks last.
    void runEventTBMenuSet(const std::string& line);
    // "#イベントボタン設定:": the event number of one of the twenty event buttons.
    void runEventButtonSet(const std::string& line);
    // "#メニュー画面設定:": which of the menu screen's six items show.
    void runEventMenuWindowSet(const std::string& line);

    // "#マップ移動:": the destination into the running game, the cover fading in, then the next
    // field scene replaces this one. The script never goes on here; without a destination it
    // goes on at once.
    void runEventMapChange(const std::string& line);
    // "#位置保存:": the player's map and tile become the place "RETURN" goes back to.
    void runEventQuickTmpLocation(const std::string& line);
    // "#脱出禁止:": "する" forbids warping away, any other value allows it, none keeps it.
    void runEventNoEscape(const std::string& line);
    // "#ワープ設定:": each piece registers or deletes a warp destination.
    void runEventWarpSet(const std::string& line);
    void doEventWarpSet(const std::string& piece);
    // "#最寄り施設:": the map becomes the nearest facility.
    void runEventNearestFacility(const std::string& line);

    // Money, items, equipment, skills, status values and the party. None of them waits: each
    // changes the running game, brings the player sprite and the menu-bar slots it concerns up
    // to date and lets the script go on. Those with pieces hand each piece of the line, in line
    // order, to its executor below.
    void runEventMoneyRate(const std::string& line);
    void runEventMoney(const std::string& line);
    void runEventRareMoney(const std::string& line);
    void runEventItem(const std::string& line);
    // Also rebuilds the life-display slots when the leader's maximum hit points changed.
    void runEventEquip(const std::string& line);
    void runEventEquipOfCharacter(const std::string& line);
    void runEventVisualEquipOfCharacter(const std::string& line);
    void runEventEquipVisible(const std::string& line);
    void runEventSkillSet(const std::string& line);
    void runEventStatusChange(const std::string& line);
    void runEventPartyChange(const std::string& line);
    void runEventPartyOrder(const std::string& line);
    void runEventMapPartyChange(const std::string& line);

    // One piece each. The item and equipment counts rebuild the item (equipment) slots when the
    // number of unread entries changed.
    void doEventItem(const std::string& piece);
    void doEventEquip(const std::string& piece);
    void doEventEquipOfCharacter(const std::string& piece);
    void doEventVisualEquipOfCharacter(const std::string& piece);
    void doEventSkillSet(const std::string& piece);
    // A status value of a party character, or with "敵:" of a map event's enemy record.
    void doStatusChange(const std::string& piece);
    void doEventPartyChange(const std::string& piece);
    // A follower sprite joins or leaves the party on the map; the followers behind one that
    // leaves first step onto its tile.
    void doEventMapPartyChange(const std::string& piece);
    // The leader's look and life display after the equipment window equipped or took off.
    void feedBackEquipForUpdatePlayerForEquipVisible();

    // "#治安ポイント最大値設定:", "#治安ゲージ表示:", "#エクストラレベル:": set and go on.
    void runEventSecurityPointMaxSet(const std::string& line);
    void runEventSecurityGauge(const std::string& line);
    void runEventExtraChange(const std::string& line);
    // "#治安ポイント増減:": changes the points, never below 0; with "エフェクト:はい" the gauge
    // slides in and counts to the new value, and the script waits for a tap on it.
    void runEventSecurityPoint(const std::string& line);

    // ---- members in their order. The defaults are those of a zeroed object; init gives the
    // values the field starts with.

    bool isRewarded = false;
    std::function<void(bool)> rewardCallback;
    pf::TouchListener* touchListener = nullptr;  // registered with this layer's scene-graph priority
    AMAP routeSearch;
    // Collision grid: row = tile y, column = tile x; a cell below 1 is free.
    MapGrid mapData;
    MapGrid baseMapData;  // the grid without events
    bool isScrolling = false;
    pf::Vec2 nextTouchTilePos;  // (-1, -1) for none
    pf::Vec2 faceTilePos;       // (-1, -1) for none
    pf::TiledMap* tiledMap = nullptr;
    std::vector<pf::TileLayer*> mapLayers;  // every tile layer, in child order
    pf::Rect fieldRect;                    // the visible field on screen: (0, 100, 320, 320)
    std::vector<CEvent*> movingEvents;
    pf::Sprite* cursor = nullptr;
    std::vector<CEvent*> events;  // player, followers, then map events as loaded
    std::vector<CEvent*> partyEvents;  // leader first
    std::vector<CEvent*> actionEvents;
    pf::Layer* shadowLayer = nullptr;
    pf::Layer* eventLayer = nullptr;
    // The player's sprite, event number 0; the scene graph owns it.
    CEvent* player = nullptr;
    // The event whose script runs or runs next; the scene graph owns it.
    CEvent* currentEvent = nullptr;
    CEvent* returnEvent = nullptr;
    int currentEventNo = 0;
    int currentLine = 0;  // 0-based: column event<currentLine + 1>
    float stepClock = 0;
    float stepClockPeriod = 0;
    bool isEventRunning = false;
    bool isWaitingMove = false;
    bool isTouchLocked = false;
    bool isTerrainSuspended = false;
    bool isCallBackRunning = false;
    bool isAsyncRunning = false;
    bool isTerrainEventRunning = false;
    std::vector<std::function<void()>> nextFuncs;
    STRUCT_MESSAGE_SET messageSet;
    STRUCT_MESSAGE_SET savedMessageSet;
    STRUCT_MESSAGE_SET backLogSet;
    STRUCT_MESSAGE_SET savedBackLogSet;
    STRUCT_MESSAGE_SET telopSet;
    STRUCT_MESSAGE_SET savedTelopSet;
    bool isTalkActive = false;
    bool isTalkSilent = false;
    std::vector<std::string> talkQueue;
    float jumpButtonX = 0;       // x of the jump button at rest
    float jumpButtonStartX = 0;  // x beyond the right screen edge it slides in from and out to
    bool isWaitingTap = false;
    std::vector<pf::Sprite*> dotImages;
    std::vector<pf::Sprite*> images;
    std::vector<pf::Node*> masks;
    bool isEquipVisible = false;
    STRUCT_BATTLE_DATA battleData;
    int enemyHpVisibleNo = 0;
    bool isTaskMode = false;
    std::vector<std::string> tasks;
    bool isTimerRunning = false;
    bool isQuestBannerMoving = false;
    std::string endingMenuLine;
    pf::Layer* hudLayer = nullptr;  // kept at the inverse scale and rotation of the scene
    pf::ColorLayer* menuBarLayer = nullptr;
    pf::ColorLayer* topBarLayer = nullptr;
    pf::Layer* mapMenuLayer = nullptr;
    pf::Layer* mapNameLayer = nullptr;
    pf::Vec2 mapMenuHomePos;
    bool isMapNameFadePending = false;
    std::vector<pf::Label*> badgeLabels;
    int lifeMenuSlot = 0;
    // The application object. The game set is reached through runningGame(), since the scene
    // layer does not see the application's own class.
    pf::Application* app = nullptr;
    pf::Size visibleSize;
    std::string playingBgm;
    std::string mapBgm;
    bool isTouchBlocked = false;
    bool isFromLoad = false;

protected:
    Dungeon() = default;

private:
    // The running game, or a spare new game while none is registered.
    static STRUCT_CURRENT_GAME_SET& gameSet();
    static pf::Vec2 tileOf(const CEvent& event);
    // Removes the node from its parent without cleanup and adds it back at the same drawing
    // order: it goes last among equals and keeps its actions and its paused state.
    static void reinsert(pf::Node* node);
    const STRUCT_CHARACTER_DATA* leaderRecord();

    // Steps of init.
    void resetState();
    void buildBands();
    void applyMapRow(const std::string& overAllStatus, const std::string& equipVisibleStatus, int mapNo);
    void buildTiledMap(const std::string& mapFile, const std::string& margins);
    void placeParty();
    void buildNameBand();
    // Loads the map's events; the automatic event's lines (empty without one).
    std::vector<std::string> loadMapEvents();
    void startMusic(float startDelay, const std::vector<std::string>& automaticLines);
    void applySavedEnemies();
    void saveOnEntry();

    bool isOnGrid(const pf::Vec2& tile) const;
    void blockTile(const CEvent& event);
    void applyArrivalTileRule(const CEvent& event);
    // False, with the event disabled (and no longer current), when its conditions say so.
    bool applyEventConditions(CEvent* event);
    // Covers or uncovers the menu bar with its blocker.
    void setMenuBlocker(bool covered);
    // The party leader's life gauge in a menu-bar slot; none without a party.
    void addLifeGauge(int slot);

    // Steps of the update and the touch handler.
    void tickStepAnimation(float dt, bool clockWrapped);
    void tickIdleActions(float dt);
    void answerMessageTap();
    bool answerWalkTap(const pf::Vec2& location);

    // Steps of walking and scrolling.
    bool isInsideMap(const pf::Vec2& tile) const;
    pf::Vec2 walkPointOf(const CEvent& walker, const pf::Vec2& tile) const;
    void hideCursor();
    // Every walker loses its route and stands on its tile again; `movingEvents` is kept.
    void haltWalkers();
    bool isWaitingForLeader(const CEvent& follower) const;
    float getWalkSpeed(const CEvent& walker, const std::string& speedTag) const;
    void moveTowards(CEvent& walker, const pf::Vec2& delta, const pf::Vec2& target, float speed);
    // Both return true when the update ends there (a kept tap started a new walk).
    bool arrive(CEvent& walker, const pf::Vec2& tile);
    bool arrivePlayer(const pf::Vec2& oldTile, const pf::Vec2& tile);
    void startTalk();
    void startTouchEvent(CEvent* event);
    void storePlayerPosition();
    // False when the walk that ended on the tile does not scroll.
    bool findScrollDirection(const pf::Vec2& tile, pf::Vec2& direction) const;
    void startScroll(const pf::Vec2& tile, const pf::Vec2& direction);
    void endScroll();

    // ---- interpreter: the stepper ----

    // A step asked for while the stepper dispatches a line; carried out once it has returned.
    enum class PendingStep { NONE, RUN, BATCH };
    // Runs the step now, or records it while a step is in progress.
    void requestStep(PendingStep step);
    // Carries out steps in a loop until none is pending, or goes on at the next frame after
    // kScriptLinesPerFrame lines in this frame.
    void driveSteps(PendingStep first);
    void runStepOnce();
    bool isListPassRunning() const;

    PendingStep pendingStep = PendingStep::NONE;
    int stepDepth = 0;
    unsigned waitGeneration = 0;
    // Lines the stepper ran in the frame that began at that time of the director's clock (the
    // time changes as a frame begins, so work between two frames counts with the one before).
    int linesInFrame = 0;
    int64_t linesFrameMicros = -1;

    // ---- telops, choices, jump buttons and confirm dialogs ----

    // The top edge of the bottom band, where choice panels and the jump button stand.
    float bottomBandTop() const;
    // The transparent full-screen item that swallows taps until it removes itself after the
    // seconds of the time text (0.25 when it is empty).
    void addInputBlock(const std::string& timeText);
    // The line part (before the first ",") and the who string (after it) of a jump target.
    static std::pair<std::string, std::string> splitJumpTarget(const std::string& target);
    // A transparent item over the panel's inner rectangle that lights up while pressed.
    static pf::MenuItem* createPanelItem(const Window& panel, std::function<void(pf::MenuItem*)> callback);
    // The record a tap writes into the backlog: a panel never shown whose name is the text, whose
    // colour is the text colour and whose background and frame take the shown panel's colours.
    static Window* createRecordPanel(const std::string& text, const pf::Color3B& textColor, const Window& shown);
    // The backlog entry of that kind from the record the item carries; none without a record.
    void addBacklogOfRecord(const pf::MenuItem& item, int type) const;
    void onChoiceTapped(pf::MenuItem* item);
    void onJumpButtonTapped(pf::MenuItem* item);
    // What a jump-button tap ends: tap waits, styles, panels, walks and every script wait.
    void cutScriptShort();

    // ---- the ending screen ----

    // The share bar, the shifted label and icons (then enabled) and the end and review panels.
    void showEndingShare(const std::string& picturePath);
    // A panel named "endWindow" on the ending layer at the lower middle whose tap ends the
    // screen; it fades in when asked.
    void addEndingEndPanel(const pf::Color4B& color, bool fadingIn);
    // The end of the screen: the start map of the line, the ending counted, slots 0 and -1
    // saved, the script goes on and the ending layer goes.
    void endEndingMenu();

    // ---- event properties ----

    // Moves the node under the parent at the order without cleanup, keeping its actions running
    // and its paused state.
    static void moveChild(pf::Node* node, pf::Node* parent, int order);
    // Visibility, collision and start method of a basic-info text, with the grid kept in step.
    void setBasicInfoPresence(CEvent& event, const std::string& text);
    void setBasicInfoLayer(CEvent& event, const std::string& layerName);
    void bringEventToFront(CEvent& event);
    // `disableEvent`, with one log line when no map event has the number (the player is none).
    void disableMapEvent(int number);

    // ---- effects on events and shadows, map information, screen ----

    // One step of each effect command: `next` goes on with the command, `end` ends it.
    void doEventEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                           const std::function<void()>& end);
    void doEventShadowEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                 const std::function<void()>& end);

    // ---- grid effects, shaders, masks and particles ----

    void doEventGridEffectStep(const effect::StepKeys& keys, const std::function<void()>& next);
    // The grid node a grid effect runs on: the picture's parent when it is one, otherwise a new
    // one put in the picture's place.
    static pf::Node* gridNodeFor(pf::Sprite& picture);
    // The mask (tag 22), made with its darkness and stencil when there is none; the darkness
    // takes the colour and opacity the command gives.
    pf::Node* prepareMask(const std::string& text);
    void deleteMaskHole(pf::Node& mask, const std::string& tag);
    void anchorMaskHole(pf::Sprite& hole, const std::string& text);
    // The map point of a tile's centre.
    pf::Vec2 tileCentre(int x, int y) const;
    // Runs a line's steps from the first through the executor; a line without steps goes on.
    void runEffectSteps(const std::string& line, const std::string& keyword,
                        void (Dungeon::*executor)(int, std::vector<std::string>&));
    // The events of a stop command's "誰:" list, each piece one event without a default.
    std::vector<CEvent*> getRepeatStopTargets(const std::string& line) const;
    // The tiles of "x:"/"y:" and "xy:", in that order; every tile of the grid without them.
    std::vector<pf::Vec2> getMapInfoTiles(const std::string& line) const;
    void doScreenFlash(const std::string& line, float seconds);
    // Starts an endless shake on the map, or gives the one-time shake the wait runs; null for none.
    pf::FiniteAction* doScreenShake(const std::string& line, float seconds);
    pf::FiniteAction* screenShakeCheck();
    void showScreenEffectFrameFor(float seconds);

    // ---- pictures and sheet animations ----

    void doEventDotImageEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                   const std::function<void()>& end);
    void doEventImageEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                const std::function<void()>& end);
    static SheetAnimation* findSheetAnimation(const pf::Node& parent, const std::string& name);
    // Takes the picture out of its list and off the scene.
    static void deletePicture(std::vector<pf::Sprite*>& pictures, pf::Sprite* picture);
    // The waiting stop of both kinds of picture.
    void waitingPictureStop(std::vector<pf::Sprite*>& pictures);
    // The centre of a tile (decimal tiles too) in the space of the parent: the map's own, or the
    // field scene's, which adds the map's position.
    pf::Vec2 getTileCentreIn(const pf::Node& parent, const pf::Vec2& tile) const;

    // ---- the movement executor ----

    // The mover a piece's who string names: the running event by default and for an event
    // number not on the map; null for a party member the party does not have.
    CEvent* getMoverFromWhoStr(const std::string& who) const;
    // A move's settings take effect now, or for a chained move once the mover reaches `start`.
    void applyNowOrAtStart(CEvent& mover, bool isChained, const pf::Vec2& start, std::function<void()> settings);
    void setInstantMove(CEvent& mover, bool isChained, const pf::Vec2& start, const pf::Vec2& goal, bool turning,
                        bool stepping);
    void setGlideMove(CEvent& mover, bool isChained, const pf::Vec2& start, const pf::Vec2& goal, float seconds,
                      bool turning, bool stepping);
    // The glide has landed: the mover takes the goal's tile, and the player's view follows it.
    void endGlide(CEvent& mover, const pf::Vec2& goal);
    // A walk over the route search at the speed's distance, or in `seconds` when not negative.
    // False when it is dropped (a blocked goal, no route).
    bool setWalkMove(CEvent& mover, bool isChained, const pf::Vec2& start, pf::Vec2 goal, float seconds,
                     float speedDistance, bool turning, bool stepping);

    // ---- talks and text input ----

    // The window goes and no entry is shown any more (an end entry, the end of the script).
    void removeTalkWindow();
    // No line of the talk waits any more, for a tap or for the end button: a jump button has
    // moved the script elsewhere. The window stays.
    void stopTalkWaiting();
    // The jump-button panel of the HUD slides in from the left edge into the top-left corner.
    void moveJumpButtonToTopLeft();

    // ---- sound ----

    void doEventSoundMixer(const std::string& piece, bool isEffect);
    // Every name of the map's music list as a file piece, the further ones in step with the first.
    void doEventSoundMapMusic(const std::string& piece, const std::string& lead);
    void doEventSoundFile(const std::string& piece, const std::string& lead, bool isEffect, const std::string& name);
    // Stops every music track and forgets the script music.
    void stopAllScriptMusic();
    // One volume and one effect text per name of `current_bgms`, from the tracks' records.
    void updateMusicLists();

    // ---- menu commands, the map change, inventory and party commands, security points ----

    // Plays the entrance of the slot's new kind; false when the kind has no animation (no icon,
    // no party for the life display), which leaves the rebuild and the script to the caller.
    bool playMenuEntrance(int slot, GC::MenuType type);
    // Takes one follower off the map: its sprite and shadow go and no list names it any more.
    void removeFollower(CEvent* follower);
    // Hands each piece of the line, the keyword in front again, to the executor in line order.
    void runEachPiece(const std::string& line, const std::string& keyword,
                      void (Dungeon::*executor)(const std::string& piece));
    // Shows the security gauge sliding in over a menu that takes the tap ending the wait.
    void showSecurityGauge();
};
