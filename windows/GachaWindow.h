// The gacha screen: the gachas of `table_gacha` as a horizontal row of banners, each with its
// description page and its draw buttons; a confirmed draw chooses pieces of equipment by the
// gacha's weights, pays in rare money, runs the gacha's call-back commands and saves, then a show
// reveals the pieces one by one and, for a ten-draw, lists them in a summary.
//
// The window's code lives in three files: GachaWindow.cpp (the screen, browsing and closing),
// GachaDraw.cpp (the draw) and GachaShow.cpp (the show). The show ends by replacing the window
// with a fresh one (`reloadWindow`), so only a fresh window's exit icon closes the screen.
//
// Rate settings name up to three sections, each a ","-list of "[value:weight]" or
// "[from-to:weight]" items:
//
//   "#レア度:[5:10],[4:30],[3:0]#番号:[1-3:20]"
//
// Weights are relative to their sum; weights of 0 share what the others leave of 100.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/GameRecords.h"
#include "windows/GameWindow.h"

class CEvent;
class Window;

namespace pf {
class FiniteAction;
class Label;
class Layer;
class ListView;
class Sprite;
class Touch;
}  // namespace pf

class GachaWindow : public GameWindow {
public:
    // One row of `table_gacha`.
    struct STRUCT_GACHA_DATA {
        int no = 0;
        int cost = 5;  // one draw in rare money, after the discount
        bool single_gacha = true;
        bool multi_gacha = true;
        std::string rate_setting;
        std::string banner_file;
        std::string desc_file;
        std::string enable_condition;
        std::string disable_condition;
        std::string call_back;
    };

    using RatePairs = std::vector<std::pair<int, float>>;

    // Children of the window.
    struct Tags {
        static constexpr int BOTTOM_BAR = 2;
        static constexpr int MASCOT = 3;
        static constexpr int RARE_MONEY = 4;
        static constexpr int BAND = 5;
        static constexpr int CONFIRM = 10;
        static constexpr int STANDBY = 20;
        static constexpr int CURTAIN = 21;  // the black of the opening and the white flash, in effectLayer
    };
    struct Zs {
        static constexpr int DESCRIPTION = 105;
        static constexpr int CONFIRM = 106;
    };

    static constexpr int kTenDraw = 10;
    static constexpr const char* kDiscountVariable = "%SYSTEM_GACHA_DISCOUNT%";
    static constexpr const char* kRateWarning = "WORNING:ガチャの排出設定ミスの可能性!!!!!!!";

    // The delegate is the opener, usually the field scene; null when set-up fails.
    static GachaWindow* create(pf::Node* delegate);

    // ---- the screen ----
    // Reads `gachaList` from the content; the field scene's delegate filters it by the gachas'
    // conditions and expands their file names.
    void setData();
    pf::Node* createCell(const std::string& bannerFile, const std::string& descFile);
    // The page dots and draw buttons of gacha `index`; an index outside the list is ignored.
    void updateContent(int index);
    // A draw button; a tap asks the confirmation. Greyed and disabled when the rare money is short.
    Window* createGachaButton(const std::string& title, const std::string& priceText, int price,
                              const STRUCT_GACHA_DATA& gacha, bool tenDraw);
    void popUpHtmlWindow(const std::string& descFile);
    void doCallBack(const std::string& commands);
    // A fresh window takes this one's place; this one is gone when it returns.
    void reloadWindow();
    void exitWindow() override;

    // ---- the draw ----
    void doGacha(bool tenDraw);
    // Fills `resultList` and changes the running game's equipment and money; false when the
    // content has no candidate (the window has then been replaced).
    bool choiceGacha(bool tenDraw);
    static RatePairs parseRateSetting(const std::string& rateSetting, const std::string& sectionTag);
    // The value of a weighted pair among `values`; 0 when none matches.
    static int choiceByRate(const RatePairs& pairs, std::vector<int> values);
    // The price of one draw or a ten-draw, within the int range.
    static int priceOf(const STRUCT_GACHA_DATA& gacha, bool tenDraw);
    // The money a piece owned to the cap turns into, within the money cap.
    static int cappedPieceMoney(int cost);

    // ---- the show ----
    void effectGacha();
    void effectGacha2();
    void effectCharacter(bool prepare);
    CEvent* effectCharacterSet();
    void effectCharacterUp();
    void effectCharacterFall();
    void effectCharacterRise();
    void effectResult(bool skip);
    void nextEffect();
    CEvent* createResultChara(int index);
    CEvent* createDummy();
    void effectAllEnd();
    void popUpResultDetailWindow(int number);

    bool openedByEvent = false;

    std::vector<STRUCT_GACHA_DATA> gachaList;
    std::vector<::STRUCT_EQUIP_DATA> resultList;
    pf::ListView* listView = nullptr;
    pf::Layer* contentLayer = nullptr;
    pf::Layer* effectLayer = nullptr;
    int gachaIndex = 0;
    int resultIndex = 0;
    int revealKind = 1;
    bool drawing = false;
    bool revealRunning = false;
    bool waitingTap = false;
    bool summaryShown = false;
    bool okShown = false;

protected:
    GachaWindow() = default;
    bool init(pf::Node* opener);

    void onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);

private:
    void addStandby();
    void addRareMoneyCounter();
    void addBannerRow();
    void askToDraw(const STRUCT_GACHA_DATA& gacha, bool tenDraw);
    void followCentreBanner();
    void clearBrowsing();
    void startShow();
    // The piece's character sprite, or the fallback character when its picture does not load.
    CEvent* characterOf(const ::STRUCT_EQUIP_DATA& piece);
    // The standby picture, which carries the show's timeline; the effect layer without it.
    pf::Node* showClock();
    std::vector<::STRUCT_EQUIP_DATA> readCandidates() const;
    void drawPieces(const STRUCT_GACHA_DATA& gacha, const std::vector<::STRUCT_EQUIP_DATA>& candidates, bool tenDraw);
    ::STRUCT_EQUIP_DATA drawOnePiece(const STRUCT_GACHA_DATA& gacha, const std::vector<::STRUCT_EQUIP_DATA>& candidates,
                                     const RatePairs& levels, const RatePairs& rarities, const RatePairs& numbers);
    // Plays frames first..last of the background pictures on the standby picture.
    pf::FiniteAction* backgroundFrames(int first, int last, float perFrame);
    void showBackgroundFrame(int frame);
    int laterResultsWith(int number) const;

    // ---- a piece's result ----
    // The label over a result: NEW for a piece first drawn, the money label for money, the bonus
    // on every kBonusEvery-th copy of a piece and the level-up on the others.
    struct Banner {
        std::string text;
        pf::Color3B color;
    };
    Banner bannerOf(const ::STRUCT_EQUIP_DATA& piece) const;
    void flashResult();
    void addResultCharacter(const ::STRUCT_EQUIP_DATA& piece);
    pf::Layer* addResultStars(const ::STRUCT_EQUIP_DATA& piece);
    pf::Label* addResultName(const ::STRUCT_EQUIP_DATA& piece);
    void addResultBanner(const Banner& shown);
    void revealStarsThenName(pf::Node& stars, pf::Node& name, int rare, bool alone);
    void addSummaryCharacter(int index);
    // A piece's character as a button that opens the piece's detail, in a menu of its own.
    struct ResultImages {
        CEvent* normal = nullptr;
        CEvent* pressed = nullptr;
    };
    void addDetailButton(pf::Node& layer, const ResultImages& images, int number, float scale, const pf::Vec2& anchor,
                         const pf::Vec2& at);
};
