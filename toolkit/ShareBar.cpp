/*
 * Builds a row of share buttons inside a window panel, for any text and picture or for an
 * achievement. The achievement path reads one database row, makes a sentence of its name and a
 * file path of its attachment, then hands both to the general builder. There each button copies
 * text and picture into its own callback, so the caller's strings may go once the bar is built. A
 * press plays the decision sound before it calls the share function from the button table.
 */
#include "toolkit/ShareBar.h"

#include <functional>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RowReader.h"
#include "data/Variables.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/FileUtils.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/ScreenShots.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "text/Letters.h"
#include "text/ShownTexts.h"

namespace {

constexpr pf::Color3B kPressedTint{166, 166, 166};
// Achievements whose attachment is this share their own screenshot.
constexpr const char* kScreenShotAttachment = "スクリーンショット";
constexpr int kAchievementNameWidth = 20;

using ShareFunction = void (*)(const std::string& text, const std::string& picturePath);

struct ShareButton {
    const char* image;
    ShareFunction share;
};

const ShareButton kButtons[] = {
    {sysfile::kTwitterIcon, &CF::openTwitter},
    {sysfile::kLineIcon, &CF::openLINE},
    {sysfile::kMoreIcon, &CF::openTwitter},
};

// Three times as wide as high, grown along the side that is too short.
pf::Size shareBarSize(const pf::Size& requested) {
    // A request of 240 x 60 is too low for its width and becomes 240 x 80; one of 240 x 100 is too
    // narrow and becomes 300 x 100. Neither side ever shrinks.
    if (requested.height < requested.width / 3) return {requested.width, requested.width / 3};
    return {3 * requested.height, requested.height};
}

// The button keeps its own text and picture: a text holding the name's separator still reaches
// the share whole.
pf::MenuItem* createShareButton(const ShareButton& button, const std::string& text, const std::string& picturePath) {
    // The menu item needs a separate sprite for each state, as only the pressed one is darkened.
    // If either is missing there is no button.
    pf::Sprite* normal = CF::createSprite(button.image);
    pf::Sprite* pressed = CF::createSprite(button.image);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressedTint);
    // Copied out of the table entry so that the callback, which runs long after this call, holds
    // values and no references.
    const ShareFunction share = button.share;
    pf::MenuItem* item = pf::ImageMenuItem::create(normal, pressed, [share, text, picturePath](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        share(text, picturePath);
    });
    item->setName(text + CF::kShareNameSeparator + picturePath);
    return item;
}

struct AchievementRow {
    std::string name;
    std::string attachment;
};

// Both texts stay empty when no row has this number. The column numbers 0 and 1 follow the order
// of the SELECT, so change them together. Reading notes are gathered during the query and logged
// after it.
AchievementRow readAchievementRow(int no) {
    AchievementRow row;
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db, "SELECT name, attachment_file_source FROM main.table_achievement WHERE no = ?1", {no},
                   [&](sqlite3_stmt* statement) {
                       const RowReader reader(statement, "table_achievement", notes);
                       reader.readText(0, row.name);
                       reader.readText(1, row.attachment);
                   });
    });
    notes.log("achievement share");
    return row;
}

// Three cases: no attachment gives no picture, the screenshot marker gives the achievement's own
// file (number 12 gives "acv_12.png" in the writable folder), and any other text is looked up as a
// file name.
std::string achievementPicture(int no, const std::string& attachment) {
    if (attachment.empty()) return "";
    if (attachment == kScreenShotAttachment) return CF::getScreenShotPath("acv_" + std::to_string(no) + ".png");
    return pf::FileUtils::instance().fullPathForFilename(attachment);
}

}  // namespace

pf::Layer* CF::createSNSMenu(const pf::Size& size, const std::string& text, const std::string& picturePath) {
    const pf::Size barSize = shareBarSize(size);
    pf::Layer* bar = pf::Layer::create();
    bar->setContentSize(barSize);
    Window* panel = Window::create({0, 0, 0, 255}, barSize.width, barSize.height, Window::FRAME_THIN);
    // Without a panel the caller still gets a layer of the right size, only empty.
    if (!panel) return bar;
    panel->setPosition(0, 0);
    bar->addChild(panel);
    // Removes the frame and scan lines that Window put there. This must come before the menu is
    // added, since the menu goes into the same layer.
    panel->backgroundLayer->removeAllChildren();
    panel->backgroundLayer->setOpacity(0);

    const int border = panel->param.border;
    std::vector<pf::MenuItem*> items;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        pf::MenuItem* item = createShareButton(kButtons[i], text, picturePath);
        if (!item) continue;
        // Fits the button to the bar's height less the border: in a bar 80 high with the thin
        // border of 2, it is shown 78 high.
        item->setScale((barSize.height - float(border)) / item->getContentSize().height);
        item->setAnchorPoint({0, 0});
        const float scaledWidth = item->getContentSize().width * item->getScaleX();
        // Uses the table index, not the number of buttons made, so a missing image leaves a gap
        // and the others keep their places. Square buttons shown 78 wide stand at x 0, 79 and 158,
        // as half of the border of 2 separates them.
        item->setPosition((scaledWidth + float(border / 2)) * float(i), 0);
        items.push_back(item);
    }
    pf::Menu* menu = pf::Menu::create(items);
    menu->setPosition(0, 0);
    panel->backgroundLayer->addChild(menu);
    return bar;
}

pf::Layer* CF::createAchievementSNSMenu(const pf::Size& size, int achievementNo) {
    const AchievementRow row = readAchievementRow(achievementNo);
    // Shortened before the placeholders are expanded: the limit applies to the name as stored, and
    // expanded text is not cut.
    std::string name = omitStr(row.name, kAchievementNameWidth);
    conversionString(name);
    const std::string text = shownText::kAchievementShareLead + GC::APP_NAME + shownText::kAchievementShareAfterApp +
                             GC::MENU_ACHIEVEMENT_NAME + shownText::kAchievementShareBeforeName + name +
                             shownText::kAchievementShareEnd;
    return createSNSMenu(size, text, achievementPicture(achievementNo, row.attachment));
}
