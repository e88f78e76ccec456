// The quests window and the quest model the rest of the game shares: the quest command moves
// quests on and shows one quest's panel as a banner, the ending screen counts completed quests.
// The window's own list comes with the game's menu windows; for now it is the empty modal frame
// that closes through its exit icon.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "windows/ModalWindow.h"

namespace pf {
class Node;
}

class QuestWindow : public ModalWindow {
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

    // Null when its set-up fails.
    static QuestWindow* create();
    // When the window closes and the node is the field scene, the waiting script goes on.
    void setDelegate(pf::Node* node) { delegate = node; }

    // Replaces the list by the quests in display order (active, not started, done; by number
    // within each): every quest with `all`, otherwise those listed for the party leader within
    // the game's extra level. True when a listed quest is unread; false and an empty list when
    // the database does not open.
    static bool setData(std::vector<STRUCT_QUEST_DATA>& list, bool all);
    // The progress rate and the current step's text from the status, the completion, the
    // progress text (expanded in place) and the step texts. The flag changes nothing.
    static void setProgressData(STRUCT_QUEST_DATA& quest, bool flag);
    // One quest's panel of that width, centre-anchored, for the caller to add: the frame, the
    // name, the completed stamp "comp" (shown when completed), the mark "unread" (shown while
    // unread) and, before the quest starts, a shade of the colour.
    static pf::Node* createCell(const STRUCT_QUEST_DATA& quest, float width, const pf::Color3B& color);

protected:
    friend class ModalWindow;
    QuestWindow() = default;
    bool init();
    void reportClosing() override { continueScriptOfDelegate(); }
};
