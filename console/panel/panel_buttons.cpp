// The main panel's buttons: the gate, the pop-up places and the button actions.
#include "console/panel/panel_buttons.hpp"

#include <QAbstractButton>
#include <QPushButton>
#include <array>
#include <cmath>

#include "console/core/arm_routines.hpp"
#include "console/core/forms.hpp"
#include "console/core/globals.hpp"
#include "console/motion/pb_position_offset_form.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/popup_menus.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

// Command1 indices run from 0 to 37. The wiring loop visits each of them, so this must match the
// number of buttons in the array.
constexpr int kButtonCount = 38;
constexpr int16_t kS3Item = 2;

// The pop-up of each button that opens one (Command1 index -> menu items).
struct ButtonMenu {
    int16_t index;
    PanelTarget items;
};
// MenuButton and AxisSelectButton look their menu up here, while ServoButton, ModeButton,
// AddButton and OffsetButton name theirs directly. An index may appear once at most, since the
// first match wins.
constexpr ButtonMenu kButtonMenus[] = {
    {0, PanelTarget::ServoMenu},        {1, PanelTarget::AxisMenu},     {5, PanelTarget::SpeedAxisMenu},
    {6, PanelTarget::JouMoveMenu},      {11, PanelTarget::ABSmenu},     {12, PanelTarget::SpeedRMRCmenu},
    {13, PanelTarget::JouMenu},         {14, PanelTarget::CurrentMenu}, {15, PanelTarget::PlaybackMenu},
    {16, PanelTarget::PBModeMenu},      {17, PanelTarget::ModeMenu},    {18, PanelTarget::EdgeMenu},
    {19, PanelTarget::AxisConvertMenu}, {20, PanelTarget::FileMenu},    {21, PanelTarget::CurrentMoveMenu},
    {22, PanelTarget::AddMenu},         {23, PanelTarget::DelMenu},     {27, PanelTarget::InterfereMenu},
    {28, PanelTarget::ArrowMenu},       {29, PanelTarget::DefaultMenu}, {31, PanelTarget::RobotFileMenu},
};

// On false, *items is left untouched, so callers must test the result before using it.
bool menu_of(int16_t index, PanelTarget* items) {
    for (const ButtonMenu& b : kButtonMenus) {
        if (b.index == index) {
            *items = b.items;
            return true;
        }
    }
    return false;
}

// Buttons that act only while every axis is in servo ON.
bool gated(int16_t index) {
    // Index 5 and indices 16 and 17 fall between the gated ranges and stay usable with servos off.
    return (index >= 2 && index <= 4) || (index >= 6 && index <= 15) || index == 18;
}

// Buttons whose MouseDown (left button) opens their pop-up at the pointer.
bool opens_on_mouse_down(int16_t index) {
    // These are the buttons in kButtonMenus except 31, whose menu opens through Click instead.
    return index == 0 || index == 1 || index == 5 || index == 6 || (index >= 11 && index <= 23) ||
           (index >= 27 && index <= 29);
}

QPushButton* button(int16_t index) {
    MainForm* panel = MainForm::Loaded();
    return panel != nullptr ? panel->Command1(index) : nullptr;
}

void error_box(const char* text) {
    forms::ShowMessageBox(QString::fromUtf8(text), QStringLiteral("Error"), MsgIcon::Critical,
                          MsgButtons::Ok);
}

// The S3 items are not offered on a six-axis arm, whichever way the menu opens.
void offer_s3_item(PanelTarget items) {
    // Set again before each opening, so the item follows the current AxisCount in both directions.
    SetPanelMenuItemEnabled(items, kS3Item, AxisCount != 6);
}

}  // namespace

void WirePanelButtons(MainForm& panel) {
    // One set of handlers serves the whole array and the index tells the buttons apart. The key
    // code arrives by reference but is passed on by value, so the caller's code stays unchanged.
    ControlHandlers& on = panel.Command1.on();
    on.click = [](int index) { Command1_Click(static_cast<int16_t>(index)); };
    on.mouse_down = [](int index, int16_t b, int16_t shift, float x, float y) {
        Command1_MouseDown(static_cast<int16_t>(index), b, shift, x, y);
    };
    on.key_down = [](int index, int16_t& code, int16_t shift) {
        Command1_KeyDown(static_cast<int16_t>(index), code, shift);
    };
    for (int16_t i = 0; i < kButtonCount; ++i) {
        if (!IsWired(PanelTarget::Command1, i)) HoldDisabled(panel.Command1(i));
    }
}

bool AllServosOn() {
    int32_t s = 0;
    Zr().get_sav(ArmNo, &s);
    // The state is a bit mask compared for equality. Seven axes give 127 (binary 1111111); six
    // give 123 (1111011), where bit 2 is clear. A mask of 127 with AxisCount 6 is therefore
    // refused, as is any other axis count.
    return (s == 127 && AxisCount == 7) || (s == 123 && AxisCount == 6);
}

bool AllServoGate(int16_t Index) {
    // Recorded before the test, so a refused press also changes ReturnButton.
    ReturnButton = Index;
    if (AllServosOn() || !gated(Index)) return true;
    error_box("Please activate all axes into Servo ON.");
    return false;
}

bool OffsetModeAllowed(int32_t arm_mode) {
    constexpr std::array<int32_t, 12> kAllowed = {13, 14, 18, 19, 20, 21, 22, 24, 25, 26, 27, 31};
    // The list has gaps: 23 lies between allowed modes but is refused.
    for (int32_t m : kAllowed) {
        if (m == arm_mode) return true;
    }
    return false;
}

QPoint BelowButton(int16_t Index) {
    QPushButton* b = button(Index);
    if (b == nullptr || b->parentWidget() == nullptr) return {};
    // Form coordinates in twips, rounded to whole twips, then to pixels.
    const int32_t x_twips = RoundHalfEven(LeftTwips(b) + WidthTwips(b) / 2.0);
    // The bottom edge of the button. For the middle, a left of 1000 and a width of 505 twips give
    // 1252.5, which rounds half to even to 1252. Both values are relative to the parent widget,
    // hence the parent's mapToGlobal below.
    const int32_t y_twips = TopTwips(b) + HeightTwips(b);
    return b->parentWidget()->mapToGlobal(QPoint(TwipsToPixels(x_twips), TwipsToPixels(y_twips)));
}

void Command1_Click(int16_t Index) {
    if (!AllServoGate(Index)) return;
    PanelEvent event;
    event.index = Index;
    event.popup_at = BelowButton(Index);
    RunWiring(PanelTarget::Command1, event);
}

void Command1_MouseDown(int16_t Index, int16_t Button, int16_t /*Shift*/, float X, float Y) {
    // The message box or menu below can run its own event loop, during which the button may be
    // destroyed. QPointer then turns null, and the later checks of b skip it.
    QPointer<QPushButton> b = button(Index);
    // The gate runs for every mouse button, so a right press on a gated button can also bring up
    // the servo box.
    const bool passed = AllServoGate(Index);
    if (passed && Button == kLeftButton && opens_on_mouse_down(Index) && b) {
        PanelEvent event;
        event.index = Index;
        event.by_mouse = true;
        // X and Y are twips within the button, so they are converted to pixels and mapped from the
        // button itself, not from its parent as in BelowButton.
        event.popup_at = b->mapToGlobal(QPoint(static_cast<int>(std::lround(X / kTwipsPerPixel)),
                                               static_cast<int>(std::lround(Y / kTwipsPerPixel))));
        RunWiring(PanelTarget::Command1, event);
    } else if (passed) {
        return;  // nothing shown: the release clicks the button as usual
    }
    // A box or a pop-up took the press: the button must not click on its release.
    if (b) b->setDown(false);
}

void Command1_KeyDown(int16_t /*Index*/, int16_t KeyCode, int16_t /*Shift*/) {
    // Both flags mark keyboard use; ServoButton, ModeButton and AddButton set them back to 0. The
    // key acts the same whichever button has the focus.
    KeyOperation = 1;
    AddKeyOperation = 1;
    DoFunctionKey(KeyCode);
}

void MenuButton(const WiringRow& /*row*/, const PanelEvent& event) {
    PanelTarget items{};
    if (menu_of(event.index, &items)) PopUpPanelMenu(items, event.popup_at);
}

void ServoButton(const WiringRow& /*row*/, const PanelEvent& event) {
    KeyOperation = 0;
    AddKeyOperation = 0;
    offer_s3_item(PanelTarget::ServoMenu);
    PopUpPanelMenu(PanelTarget::ServoMenu, event.popup_at);
}

void AxisSelectButton(const WiringRow& /*row*/, const PanelEvent& event) {
    PanelTarget items{};
    // A button without a table entry opens nothing. Unlike ServoButton, this action leaves the key
    // operation flags as they are.
    if (!menu_of(event.index, &items)) return;
    offer_s3_item(items);
    PopUpPanelMenu(items, event.popup_at);
}

void ModeButton(const WiringRow& /*row*/, const PanelEvent& event) {
    KeyOperation = 0;
    AddKeyOperation = 0;
    PopUpPanelMenu(PanelTarget::ModeMenu, event.popup_at);
}

void AddButton(const WiringRow& /*row*/, const PanelEvent& event) {
    KeyOperation = 0;
    AddKeyOperation = 0;
    // Cleared first so that a 1 left by an earlier use is not taken for a new point. The test
    // below relies on the menu call returning after the choice has been handled.
    AddMenuResult = 0;
    PopUpPanelMenu(PanelTarget::AddMenu, event.popup_at);
    if (AddMenuResult != 1) return;
    // A point was added: its attributes are offered at once, at the same place.
    PopUpPanelMenu(PanelTarget::ModeMenu, event.popup_at);
    // After a mouse press the result stays 1 until something else changes it; the next AddButton
    // run clears it.
    if (!event.by_mouse) AddMenuResult = 0;
}

void OffsetButton(const WiringRow& /*row*/, const PanelEvent& event) {
    int32_t m = 0;
    // Servo state was already checked by the gate, as the offset menu belongs to button 18; the
    // arm mode is checked here, before the menu opens.
    Zr().get_mod(ArmNo, &m);
    if (!OffsetModeAllowed(m)) {
        error_box(event.by_mouse ? "Operation not available under current mode."
                                 : "Operation not available under current mode");
        return;
    }
    PopUpPanelMenu(PanelTarget::EdgeMenu, event.popup_at);
}

void OffsetItem(const WiringRow& /*row*/, const PanelEvent& event) {
    // Here event.index is the menu item's index, not a Command1 index. The second argument is 0
    // from the menu and 1 from OffsetKey.
    PBPositionOffsetForm::Instance().ShowSubForm(event.index, 0);
}

void OffsetKey(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    // This path does not call AllServoGate, so it tests the servos itself and leaves ReturnButton
    // alone.
    if (!AllServosOn()) {
        error_box("Please activate all axes into Servo ON.");
        return;
    }
    int32_t m = 0;
    Zr().get_mod(ArmNo, &m);
    if (!OffsetModeAllowed(m)) {
        error_box("Operation Not Available until RMRC Servo Lock is Activated");
        return;
    }
    ::OffsetSet offsets{};
    Zr().get_sns(ArmNo, &offsets);
    PBPositionOffsetForm::Instance().ShowSubForm(OffsetKind, 1);
}

void PlayModeButton(const WiringRow& row, const PanelEvent& event) {
    // Done before the question, so the state is reset even when the user cancels.
    if (MainForm* panel = MainForm::Loaded()) panel->PendantState = 0;
    if (forms::ShowMessageBox(QString::fromUtf8(row.question), QStringLiteral("Confirm"), MsgIcon::Question,
                              MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    constexpr int16_t kPlay = 32, kTeaching = 34, kLow = 35;
    if (event.index == kPlay) {
        Zr().ply_mod(ArmNo, 0);
    } else if (event.index == kTeaching) {
        // Teaching mode keeps the teaching velocity the arm has; from play it starts at Low.
        int32_t p = 0;
        Zr().get_pmd(ArmNo, &p);
        // The arm's play mode is 0 for play and 1 to 3 for the teaching velocities. A current 2 is
        // sent again as 2, 0 becomes 1, and any other value sends nothing.
        if (p >= 1 && p <= 3) Zr().ply_mod(ArmNo, p);
        if (p == 0) Zr().ply_mod(ArmNo, 1);
    } else if (event.index >= kLow && event.index <= kLow + 2) {
        // Buttons 35, 36 and 37 send 1, 2 and 3.
        Zr().ply_mod(ArmNo, event.index - kLow + 1);
    }
}

}  // namespace zr70::console
