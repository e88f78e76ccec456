// The quests window and the quest model the rest of the game shares: the quest command moves
// quests on and shows one quest's panel as a banner, the ending screen counts completed quests.
//
// The window lists the quests of the working slot for the party leader, one panel each (name,
// picture, rewards, gauge, done stamp, NEW mark, EX badge), under a caption with the count of
// quests done. A tap on a panel pops up the text of the quest's current step. Opening it clears
// the NEW marks of the working slot in the save database, so each mark is seen once; nothing
// else is written. Closing continues the waiting script when the delegate is the field scene.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "windows/GameWindow.h"

namespace pf {
class ListView;
class Touch;
class Widget;
}  // namespace pf

class QuestWindow : public GameWindow {
public:
    // One quest of the content with the working slot's progress.
    struct STRUCT_QUEST_DATA {
        int no = 0;
        std::vector<int> visible_character_nos;  // characters the quest is listed for
        int extra_level = 0;                     // 1 and up: an EX quest
        std::string name;                        // placeholders expanded
        std::string difficulty;                  // placeholders expanded
        std::string file_source = "cell_balloon2.png";
        std::string progress;  // optional: the done amount, a line break, the total amount
        float progress_rate = 0;
        std::string current_detail;       // the text of the step reached
        std::vector<std::string> detail;  // the text before the start, then one per step
        std::vector<std::string> reward;
        int status = 0;  // 0 not started, 1 and up the step reached
        bool is_get = false;
        bool unread = false;

        void reset() { *this = STRUCT_QUEST_DATA(); }
        bool operator==(const STRUCT_QUEST_DATA&) const = default;
    };

    struct Tags {
        static constexpr int LIST = 5;
        static constexpr int DETAIL = 6;
        static constexpr int REWARD_TEXT = 1;  // the reward texts of a panel
    };
    // The window's own colour, which also shades the panels of quests not started.
    static constexpr pf::Color3B kColor{78, 74, 65};
    // The colour of counts that go beyond the normal quests.
    static constexpr pf::Color3B kExtraColor{227, 168, 85};
    // A panel's highlight goes after this many moves of the finger: a drag, not a tap.
    static constexpr int kMovesOfADrag = 3;

    // Null when its set-up fails.
    static QuestWindow* create();

    // When the delegate is the field scene, the waiting script goes on.
    void exitWindow() override;

    // The window's quests, then, when one of them was unread, every quest of the working slot
    // loses its NEW mark in the database (the quests loaded keep theirs for this opening).
    void setData();
    // Replaces the list by the quests in display order (active, not started, done; by number
    // within each): every quest with `all`, otherwise those listed for the party leader within
    // the game's extra level. True when a listed quest is unread; false and an empty list when
    // the database does not open.
    static bool setData(std::vector<STRUCT_QUEST_DATA>& list, bool all);
    // The progress rate and the current step's text from the status, the completion, the
    // progress text (expanded in place) and the step texts. The flag changes nothing.
    static void setProgressData(STRUCT_QUEST_DATA& quest, bool flag);
    // One quest's panel of that width, centre-anchored, touch enabled, for the caller to add:
    // children "highLight" (shown under a finger), "comp" (the done stamp) and "unread" (the NEW
    // mark); the reward texts carry Tags::REWARD_TEXT. `color` shades a quest not started.
    static pf::Widget* createCell(const STRUCT_QUEST_DATA& quest, float width, const pf::Color3B& color);

    // The pop-up of the current step of the quest at that place of the list; nothing for an
    // index outside it.
    void popUpDetailWindow(long index, bool withSound);

    bool onTouchBegan(const pf::Touch&) { return true; }
    void onTouchMoved(const pf::Touch&) {}
    void onTouchEnded(const pf::Touch&) {}
    void onTouchCancelled(const pf::Touch&) {}

    std::vector<STRUCT_QUEST_DATA> quests;  // in display order
    pf::ListView* listView = nullptr;       // a child of the window
    long shownDetail = -1;                  // the index of the last detail shown

protected:
    QuestWindow() = default;
    bool init();

private:
    void addCaption(const windowframe::CaptionBar& bar);
    void addListView();
    void rollSoundOnNewCentre();

    pf::Node* centreItem = nullptr;  // the list's item at the view's centre, last frame
    bool rollSounds = false;         // the first new centre after opening is silent
};
