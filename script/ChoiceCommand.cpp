// "#選択肢:": options stacked above the bottom band; a tap on one jumps to its target. The
// message window of the line before stays above them until then.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "present/TalkWindow.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr float kDefaultBlockSeconds = 0.25f;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

struct Option {
    std::string label;
    std::string target;
};

// The options of the line that its guards let through. A guard line ("#無効:" / "#有効:")
// and the condition lines after it apply to the next option; a guard that excludes that option
// ends the whole list. Lines that name no label or no target are skipped, and what applied to
// them carries over to the next option.
std::vector<Option> readOptions(const Dungeon& field, const std::string& line) {
    std::vector<Option> options;
    const size_t firstBreak = line.find('\n');
    if (firstBreak == std::string::npos) return options;
    std::string pending;
    bool disabling = false;
    bool enabling = false;
    for (const std::string& text : CF::toVectorString(line.substr(firstBreak + 1), "\n")) {
        if (startsWith(text, "#無効:")) {
            disabling = true;
        } else if (startsWith(text, "#有効:")) {
            enabling = true;
        } else if (startsWith(text, "条件:")) {
            pending += text + "\n";
        } else {
            if (disabling) {
                if (field.isIfsFromParameters(pending)) break;
            } else if (enabling && !field.isIfsFromParameters(pending)) {
                break;
            }
            Option option{CF::getTagValue(text, "", ":"), CF::getTagValue(text, ":", "\n")};
            if (option.label.empty() || option.target.empty()) continue;
            options.push_back(std::move(option));
            pending.clear();
            disabling = enabling = false;
        }
    }
    return options;
}

}  // namespace

std::pair<std::string, std::string> Dungeon::splitJumpTarget(const std::string& target) {
    return {CF::getTagValue(":" + target, ":", ","), CF::getTagValue(target, ",", "\n")};
}

void Dungeon::addInputBlock(const std::string& timeText) {
    const float seconds = timeText.empty() ? kDefaultBlockSeconds : CF::toFloat(timeText);
    pf::MenuItem* item =
        pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height));
    item->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    pf::Menu* block = pf::Menu::create({item});
    block->setPosition(0, 0);
    addChild(block, Z_INPUT_BLOCK);
    block->runAction(pf::act::sequence({pf::act::delay(seconds), pf::act::removeSelf()}));
}

void Dungeon::runEventChoice(const std::string& line) {
    std::vector<Option> options = readOptions(*this, line);
    if (options.empty()) {
        feedBackEvent();
        return;
    }
    // The first option of the script stands on top.
    std::reverse(options.begin(), options.end());
    for (size_t position = 0; position < options.size(); ++position) {
        Window* panel = popUpChoiceWindow();
        if (!panel) break;
        panel->setPositionY(panel->getPositionY() +
                            (panel->getContentSize().height - float(panel->param.margin)) * float(position));
        // The talk's newest line stays above the panels.
        setPaddingEventTalk(panel->getPositionY() + panel->getContentSize().height - TalkWindow::kBandHeight);

        std::string label = options[position].label;
        CF::conversionString(label);
        pf::Label* caption = CF::createLabel(label, 64);
        panel->contentLayer->addChild(caption);
        caption->setColor(messageSet.textColor);
        caption->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);

        pf::MenuItem* item = createPanelItem(*panel, [this](pf::MenuItem* tapped) { onChoiceTapped(tapped); });
        item->setName(options[position].target);
        item->setUserObject(createRecordPanel(label, caption->getColor(), *panel));
        pf::Menu* menu = pf::Menu::create({item});
        menu->setPosition(0, 0);
        panel->backgroundLayer->addChild(menu);
    }
    addInputBlock(CF::getTagValue(line, "#選択肢:", "\n"));
}

void Dungeon::onChoiceTapped(pf::MenuItem* item) {
    const auto [line, who] = splitJumpTarget(item->getName());
    addBacklogOfRecord(*item, STRUCT_BACKLOG::CHOICE);
    CF::playSystemEffect(sysfile::kDecisionSound);
    setCurrentEventFromWhoStr(who, line);
    popDownChoiceWindow();
    runEvent();
}
