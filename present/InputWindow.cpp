/*
 * Carries a typed line of text from an edit box into a script variable. editBoxReturn normalises
 * the text through getDecentString, keeps the result in inputText and, one short step later, opens
 * either the confirmation panel or the error panel. Open panels are found again by their child
 * tags rather than by stored pointers, and reInput leads back to typing from both. decision stores
 * inputText before exitWindow lets the script continue. The helpers in front work on UTF-8 bytes,
 * where a usable letter takes exactly three.
 */
#include "present/InputWindow.h"

#include <new>
#include <string_view>
#include <unordered_map>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Utf8.h"
#include "text/ShownTexts.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"

namespace {


constexpr const char* kFieldFrame = "frame/1.png";
const pf::Rect kFieldFrameInsets{10, 10, 10, 10};
constexpr float kFieldFontSize = 20;
constexpr float kTitleScale = 0.25f;
constexpr float kNoteScale = 0.1875f;
constexpr float kNoteGap = 4;
// Taken off on each side, so the 280 by 50 box gets a 276 by 46 fill that stays inside its frame.
constexpr float kFieldBackgroundInset = 2;

constexpr float kConfirmPanelHeight = 120;
constexpr float kConfirmPanelOverhang = 10;  // beyond each screen edge
constexpr float kConfirmPanelY = 110;
constexpr float kConfirmTextGap = 10;
constexpr float kBarInset = 16;  // from each screen edge
constexpr float kBarHeight = 44;
constexpr uint8_t kPressedOpacity = 128;
constexpr pf::Color4B kErrorDim{0, 0, 0, 128};

// The 143 half-width letters and the full-width letters they become.
const std::unordered_map<std::string, std::string>& fullWidthTable() {
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> t{{"¥", "￥"}, {"•", "・"}};
        // Signs whose full-width form does not follow the fixed code offset used below.
        // kKeptLetters holds these same forms, so a change here has to be matched there.
        const std::unordered_map<char, std::string> exceptions{
            {'"', "”"}, {'\'', "’"}, {'-', "ー"}, {'[', "【"}, {']', "】"}};
        // Space (0x20) and "~" (0x7E) lie outside this range and get no full-width form, which
        // makes getDecentString refuse them.
        for (char sign = 0x21; sign <= 0x7D; ++sign) {
            const auto found = exceptions.find(sign);
            // U+FF01 + (code - 0x21), written out in UTF-8.
            const unsigned code = 0xFF01 + unsigned(sign - 0x21);
            // The three bytes take 4, 6 and 6 bits of the code. For "A" (0x41) the code is 0xFF21,
            // giving EF BC A1.
            const std::string wide{char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)),
                                   char(0x80 | (code & 0x3F))};
            t[std::string(1, sign)] = found == exceptions.end() ? wide : found->second;
        }
        // Paired with fullKana by index, so both lists must keep the same order. The voicing marks
        // are entries of their own: "ｶﾞ" becomes "カ゛", two letters that both count towards the
        // maximum, and not "ガ".
        const std::string_view halfKana[] = {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ", "ｸ", "ｹ", "ｺ", "ｻ", "ｼ", "ｽ", "ｾ", "ｿ",
                                             "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ", "ﾍ", "ﾎ",
                                             "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ",
                                             "ｦ", "ﾝ", "ﾞ", "ﾟ"};
        const std::string_view fullKana[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ",
                                             "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ",
                                             "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ",
                                             "ヲ", "ン", "゛", "゜"};
        static_assert(std::size(halfKana) == std::size(fullKana));
        for (size_t k = 0; k < std::size(halfKana); ++k) t[std::string(halfKana[k])] = fullKana[k];
        return t;
    }();
    return table;
}

// A well-formed UTF-8 letter of three bytes at the byte (no overlong form, no surrogate).
bool isThreeByteLetter(const std::string& text, size_t at) {
    if (pf::utf8LetterLength(text, at) != 3) return false;
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    // After E0, a second byte below A0 would encode a code under U+0800, which has a shorter form;
    // after ED, one from A0 up would encode a surrogate (U+D800 to U+DFFF).
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second < 0xA0;
    return true;
}

// Swaps letter by letter and never merges or drops any, so the number of letters stays the same
// while the bytes may grow. Letters without a table entry pass unchanged; judging them is left to
// getDecentString.
std::string toFullWidth(const std::string& text) {
    const auto& table = fullWidthTable();
    std::string wide;
    // The largest growth is one byte to three, so this room is enough for any input.
    wide.reserve(text.size() * 3);
    for (size_t at = 0; at < text.size();) {
        const size_t length = pf::utf8LetterLength(text, at);
        const std::string letter = text.substr(at, length);
        const auto found = table.find(letter);
        wide += found == table.end() ? letter : found->second;
        at += length;
    }
    return wide;
}

// The fixed list of letters `exclusionKanji` keeps.
constexpr std::string_view kKeptLetters =
    "≧≦○●◯◎△▽□☆★ゞヽ〆♪→←↑↓・￥！”＃＄％＆’（）＊＋，ー．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫ"
    "ＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ【＼】＾＿｀ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝あいうえおかきくけこ"
    "さしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑをんがぎぐげござじずぜぞだぢづでどばびぶべぼ"
    "ぱぴぷぺぽアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジ"
    "ズゼゾダヂヅデドバビブベボパピプペポぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵ・゛゜ヴヰヱ、。";

// Steps by three bytes because every letter of the list is that long; adding a shorter or longer
// one would put all later comparisons out of step.
bool isKeptLetter(std::string_view letter) {
    for (size_t at = 0; at + 3 <= kKeptLetters.size(); at += 3) {
        if (kKeptLetters.substr(at, 3) == letter) return true;
    }
    return false;
}

// The content size leaves out the node's own scale, so the scale must be set before this is
// called. A parent's scale is not counted.
pf::Size shownSize(const pf::Node& node) {
    const pf::Size& size = node.getContentSize();
    return {size.width * node.getScaleX(), size.height * node.getScaleY()};
}

// A button without a picture: fully transparent at rest, half-opaque white while pressed. The
// caption is a separate label.
pf::MenuItem* veilItem(const pf::Size& size, std::function<void()> onTap) {
    return pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, size.width, size.height),
                                     pf::ColorLayer::create({255, 255, 255, kPressedOpacity}, size.width, size.height),
                                     [onTap = std::move(onTap)](pf::MenuItem*) { onTap(); });
}

}  // namespace

InputWindow* InputWindow::create(pf::Node* delegate, const pf::Size& size, const STRUCT_INPUT_SET& set) {
    InputWindow* window =
        pf::autoreleasedIfInitialised(new (std::nothrow) InputWindow(), [](InputWindow& w) { return w.init(); });
    // Setup runs only on a window whose init succeeded. The result is autoreleased, so the caller
    // has to add it to a parent to keep it.
    if (window) window->initInputWindow(delegate, size, set);
    return window;
}

InputWindow::~InputWindow() = default;

bool InputWindow::init() { return pf::ColorLayer::init(); }

void InputWindow::initInputWindow(pf::Node* opener, const pf::Size& windowSize, const STRUCT_INPUT_SET& set) {
    menuAtlas::load();
    // The settings are copied into fields because the panels and the answer are handled long after
    // this call, when the caller's set may be gone.
    delegate = opener;
    variableName = set.variableName;
    maxLength = set.maxLength;
    defaultText = set.defaultText;
    textColor = set.textColor;
    titleColor = set.titleColor;
    windowColor = pf::Color4B(set.windowColor, set.windowOpacity);
    allowEmpty = set.allowEmpty;

    setContentSize(windowSize);
    setColor(set.backdropColor);
    setOpacity(set.backdropOpacity);

    const pf::Size boxSize(kEditBoxWidth, kEditBoxHeight);
    pf::NineSlice* frame = pf::NineSlice::createWithSpriteFrameName(kFieldFrame, kFieldFrameInsets);
    // Without the sprite frame only the tint is skipped; the edit box is still made, with a null
    // frame.
    if (frame) frame->setColor(CF::kTextColor);
    pf::EditBox* box = pf::EditBox::create(boxSize, frame);
    box->setMaxLength(maxLength);
    box->setFont(CF::kRegularFontFile, kFieldFontSize);
    box->setFontColor(textColor);
    box->setPlaceholderFont(CF::kRegularFontFile, kFieldFontSize);
    box->setPlaceholderFontColor(set.placeholderColor);
    box->setPlaceHolder(set.placeholder);
    box->setReturnType(pf::EditBox::ReturnType::Done);
    box->setInputMode(pf::EditBox::InputMode::SingleLine);
    box->setDelegate(this);
    box->setPosition(windowSize.width / 2, windowSize.height / 2 + kEditBoxRaise);
    addChild(box, 1, TAG_EDIT_BOX);
    // Has to follow addChild: reInput looks the box up by tag and silently does nothing when it is
    // not there yet.
    reInput();

    pf::ColorLayer* fieldBackground = pf::ColorLayer::create(
        windowColor, boxSize.width - 2 * kFieldBackgroundInset, boxSize.height - 2 * kFieldBackgroundInset);
    // The anchor must count for the position; otherwise copying the box's anchor and position
    // would not line the fill up with the box.
    fieldBackground->setIgnoreAnchorPointForPosition(false);
    fieldBackground->setAnchorPoint(box->getAnchorPoint());
    fieldBackground->setPosition(box->getPosition());
    addChild(fieldBackground, 0);

    pf::Label* title = CF::createLabel(set.title.empty() ? shownText::kFullWidthBlank : set.title, 64);
    title->setScale(kTitleScale);
    title->setColor(titleColor);
    title->setPosition(box->getPositionX(), box->getPositionY() + boxSize.height / 2 + 2 * shownSize(*title).height);
    addChild(title, 0);

    pf::Label* note = CF::createLabel(shownText::kInputNote, 64);
    note->setColor(titleColor);
    note->setScale(kNoteScale);
    note->setPosition(box->getPositionX(),
                      box->getPositionY() - boxSize.height / 2 - shownSize(*note).height - kNoteGap);
    addChild(note, 0);
}

pf::EditBox* InputWindow::getEditBox() const { return dynamic_cast<pf::EditBox*>(getChildByTag(TAG_EDIT_BOX)); }

// The step runs on a later update, not inside the edit box callback that asked for it. It is an
// action of the window itself.
void InputWindow::runAfterStep(std::function<void()> step) {
    runAction(pf::act::sequence({pf::act::delay(kStepSeconds), pf::act::callback(std::move(step))}));
}

void InputWindow::reInput() {
    pf::Node* box = getChildByTag(TAG_EDIT_BOX);
    if (!box) return;
    // The action runs on the box and receives it as its target, so no pointer to the box is kept
    // during the delay.
    box->runAction(pf::act::sequence({pf::act::delay(kStepSeconds), pf::act::callbackWithTarget([](pf::Node* node) {
                                          if (auto* editBox = dynamic_cast<pf::EditBox*>(node)) editBox->openKeyboard();
                                      })}));
}

// ---- the answer ----

std::string InputWindow::getDecentString(const std::string& text) const {
    const std::string wide = toFullWidth(text);
    size_t kept = 0;
    // A negative maximum means no limit, and 0 always gives an empty text. Only letters before the
    // cut are checked: "a b" with a maximum of 1 gives "ａ", but with 3 the space is reached and
    // the whole text is refused.
    for (int letters = 0; kept < wide.size() && (maxLength < 0 || letters < maxLength); ++letters) {
        if (!isThreeByteLetter(wide, kept)) return "";
        kept += 3;
    }
    return wide.substr(0, kept);
}

// Letters off the list are dropped one by one instead of spoiling the text: "漢ア１" gives "ア１".
// Half-width "abc" passes the length test as three bytes but matches nothing, so the result is
// empty.
std::string InputWindow::exclusionKanji(const std::string& text) {
    if (text.size() % 3 != 0) return "";
    std::string kept;
    for (size_t at = 0; at < text.size(); at += 3) {
        const std::string_view letter(text.data() + at, 3);
        if (isKeptLetter(letter)) kept += letter;
    }
    return kept;
}

// Covers both ways back to typing, the "否" button and a tap on the field itself; the button relies
// on this to close the panel.
void InputWindow::editBoxEditingDidBegin(pf::EditBox*) { popDownConfirmWindow(); }

// Leaving the field decides nothing; the answer is taken in editBoxReturn alone.
void InputWindow::editBoxEditingDidEnd(pf::EditBox*) {}

void InputWindow::editBoxTextChanged(pf::EditBox*, const std::string&) {}

void InputWindow::editBoxReturn(pf::EditBox* box) {
    std::string text = getDecentString(box->getText());
    // A refused text and an empty one look the same from here on. With no default, a typed "a b"
    // brings up the error panel, or the confirmation of an empty answer if allowEmpty is set. The
    // default itself is neither converted nor cut.
    if (text.empty()) text = defaultText;
    box->setText(text);
    // Set before the delayed step, because popUpConfirmWindow shows this field and decision stores
    // it.
    inputText = text;
    if (!text.empty() || allowEmpty) {
        runAfterStep([this] { popUpConfirmWindow(); });
    } else {
        runAfterStep([this] { popUpRedoWindow(); });
    }
}

// ---- panels ----

void InputWindow::popUpRedoWindow() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    const pf::Size size = getContentSize();
    pf::ColorLayer* dim = pf::ColorLayer::create(kErrorDim, size.width, size.height);
    dim->setPosition(0, 0);
    addChild(dim, Z_PANEL, TAG_ERROR_LAYER);

    // Covers the whole window, so a tap anywhere dismisses the error. Removing the dim layer takes
    // this menu and the message panel with it, as both are its children.
    pf::MenuItem* catcher = pf::ImageMenuItem::create(
        pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height), nullptr, nullptr, [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(TAG_ERROR_LAYER);
            reInput();
        });
    catcher->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({catcher});
    menu->setPosition(0, 0);
    dim->addChild(menu);

    Window* panel = Window::create(windowColor, size.width - 2 * kBarInset, size.height / 5, Window::FRAME_THIN);
    // The dim layer and its tap area are already in place, so the player can still get back to
    // typing without the message.
    if (!panel) return;
    const pf::Size panelSize = panel->getContentSize();
    panel->setPosition(size.width / 2 - panelSize.width / 2, size.height / 2 - panelSize.height / 2);
    dim->addChild(panel);
    pf::Label* label = CF::createLabel(shownText::kInputRefused, 64);
    label->setPosition(panelSize.width / 2, panelSize.height / 2);
    panel->contentLayer->addChild(label);
}

void InputWindow::popUpConfirmWindow() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // Frees TAG_CONFIRM_PANEL for the new panel while an older one is still shrinking.
    popDownConfirmWindow();
    const float width = getContentSize().width;
    Window* panel = Window::create(windowColor, width + 2 * kConfirmPanelOverhang, kConfirmPanelHeight,
                                   Window::FRAME_THIN);
    if (!panel) return;
    const pf::Size panelSize = panel->getContentSize();
    // In a window 320 wide, a panel of 340 starts at x = -10, so its side edges lie off the
    // screen.
    panel->setPosition(width / 2 - panelSize.width / 2, kConfirmPanelY);
    addChild(panel, Z_PANEL, TAG_CONFIRM_PANEL);

    const float textTop = panel->param.textOrigin.y;
    pf::Label* answer = CF::createLabel(inputText, 64);
    answer->setAnchorPoint({0.5f, 1});
    answer->setPosition(panelSize.width / 2, textTop - kConfirmTextGap);
    answer->setColor(textColor);
    panel->contentLayer->addChild(answer);
    pf::Label* question = CF::createLabel(shownText::kInputQuestion, 64);
    question->setAnchorPoint({0.5f, 1});
    // The question's own height stands in for the answer's line. At a height of 16 the question's
    // top lies 10 + 26 = 36 below textTop, leaving 10 under an answer of equal height.
    question->setPosition(panelSize.width / 2, textTop - kConfirmTextGap - (shownSize(*question).height + kConfirmTextGap));
    question->setColor(titleColor);
    panel->contentLayer->addChild(question);
    addButtonBar(*panel);

    // Starts flat and waits kPanelSeconds, just as long as an older panel takes to shrink, before
    // unfolding. The button bar is a child and unfolds with it.
    panel->setScaleY(0);
    panel->runAction(pf::act::sequence({pf::act::delay(kPanelSeconds), pf::act::scaleTo(kPanelSeconds, 1, 1)}));
}

void InputWindow::addButtonBar(Window& panel) {
    const float width = getContentSize().width;
    Window* bar = Window::create(windowColor, width - 2 * kBarInset, kBarHeight, Window::FRAME_THIN);
    if (!bar) return;
    const pf::Size barSize = bar->getContentSize();
    bar->setPosition(panel.getContentSize().width / 2 - barSize.width / 2, -barSize.height / 2);
    panel.contentLayer->addChild(bar);

    const float m = float(bar->param.margin);
    // With a bar of 288 by 44 and a margin of 4, each item is 136 by 36, centred at x = 68 and x =
    // 212. They span 0 to 136 and 144 to 280, two margins apart.
    const pf::Size itemSize(barSize.width / 2 - 2 * m, barSize.height - 2 * m);
    pf::MenuItem* yes = veilItem(itemSize, [this] { decision(); });
    // Only asks for the keyboard; the panel stays until editing begins and editBoxEditingDidBegin
    // takes it down.
    pf::MenuItem* no = veilItem(itemSize, [this] { reInput(); });
    yes->setPosition(barSize.width / 4 - m, barSize.height / 2 - m);
    no->setPosition(3 * barSize.width / 4 - m, barSize.height / 2 - m);
    pf::Menu* menu = pf::Menu::create({yes, no});
    menu->setPosition(0, 0);
    bar->backgroundLayer->addChild(menu);
    for (const auto& [caption, item] : {std::pair{shownText::kYes, yes}, std::pair{shownText::kNo, no}}) {
        pf::Label* label = CF::createLabel(caption, 64);
        label->setColor(titleColor);
        // The captions sit on contentLayer but the items on backgroundLayer, so this position fits
        // only while both layers share an origin.
        label->setPosition(item->getPosition());
        bar->contentLayer->addChild(label);
    }
}

void InputWindow::popDownConfirmWindow() {
    pf::Node* panel = getChildByTag(TAG_CONFIRM_PANEL);
    // Callers need not check for an open panel; without one there is no sound either.
    if (!panel) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    // A panel on its way out no longer counts as the open one.
    panel->setTag(pf::Node::kNoTag);
    panel->runAction(pf::act::sequence({pf::act::scaleTo(kPanelSeconds, 1, 0), pf::act::removeSelf()}));
}

// ---- closing ----

void InputWindow::decision() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // Stored before exitWindow, since the script goes on in there and may read the variable at
    // once.
    CF::setVariable(variableName, inputText);
    // Must stay the last statement, because the window may no longer exist when it returns.
    exitWindow();
}

void InputWindow::exitWindow() {
    // Going on may end the script, which removes this window: it lives until it is done here.
    pf::RefPtr<InputWindow> keep(this);
    // An opener that is null or not a Dungeon gets no call; the window is then simply removed.
    if (auto* field = dynamic_cast<Dungeon*>(delegate)) {
        field->feedBackInput();
        field->feedBackEvent();
    }
    removeFromParent();
}
