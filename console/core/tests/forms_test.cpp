// The forms layer: control arrays by stable names, Click/MouseDown/MouseUp,
// KeyDown/KeyPress codes that handlers change or drop, the cancel-button
// marker, unloading with form-level values kept, modal showing, the main-panel
// lock, the dialog protocol's steps and the settings store.
#include "console/core/forms.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "console/core/globals.hpp"
#include "console/core/input_routines.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/testing/console_fixture.hpp"

namespace zr70::console {
namespace {

// A main panel with the button arrays of the real one, and a record of what
// its handlers saw.
struct PanelLevel {
    // Counts constructions of the form. It belongs to the form-level values, which outlive an
    // unloaded form, so a test can see the count go on across instances.
    int32_t openings = 0;
};

// The control names and index ranges matter to the tests below: the lock tests expect Command1 to
// run from 0 to 37 and Command48 from 0 to 11, and lookups go by the form name MainForm.
class PanelForm : public SingleForm<PanelForm, PanelLevel> {
  public:
    PanelForm() : SingleForm(QStringLiteral("MainForm")) {
        ++Level().openings;
        SetCaption(QStringLiteral("TAVO"));
        resize(655, 614);
        Frame1.Bind(this, QStringLiteral("Frame1"), new QGroupBox(this));
        // The size is in twips, 15 to the pixel: 9585 by 3915 is 639 by 261 pixels. The anchor
        // test compares with these same numbers.
        SetTwipsGeometry(Frame1.get(), 0, 570, 9585, 3915);
        Command1.Init(this, QStringLiteral("Command1"));
        for (int i = 0; i < 38; ++i) {
            // The buttons are children of the frame, not of the form, yet they are found as
            // MainForm.Command1(i): names follow the owner given to Init, not the widget tree.
            auto* b = Command1.Add(i, new QPushButton(QString::number(i), Frame1.get()));
            // Eight buttons to a row: button 17 falls in column 1 of row 2, at x 65 and y 90.
            b->setGeometry(5 + (i % 8) * 60, 10 + (i / 8) * 40, 55, 30);
        }
        Command48.Init(this, QStringLiteral("Command48"));
        for (int i = 0; i < 12; ++i) {
            Command48.Add(i, new QPushButton(QStringLiteral("F%1").arg(i + 1), this))
                ->setGeometry(5 + i * 50, 570, 45, 30);
        }
        Text1.Init(this, QStringLiteral("Text1"));
        for (int i = 0; i < 2; ++i) Text1.Add(i, new QLineEdit(this))->setGeometry(5, 400 + i * 30, 100, 25);
        Label2.Init(this, QStringLiteral("Label2"));
        // Index 3 is the sole element, so the array has gaps; asking for index 2 gives null.
        Label2.Add(3, new QLabel(QStringLiteral("0.0"), this))->setGeometry(200, 400, 60, 20);
        Option1.Bind(this, QStringLiteral("Option1"),
                     new QRadioButton(QStringLiteral("Actual machine"), this));
        Option1->setGeometry(300, 400, 120, 20);
        Combo1.Bind(this, QStringLiteral("Combo1"), new QComboBox(this));
        Combo1->addItems({QStringLiteral("ARM0"), QStringLiteral("ARM1")});
        Combo1->setGeometry(300, 430, 80, 25);
        // The member is called Cancel but is registered as Command2, so a lookup by name has to
        // use MainForm.Command2.
        Cancel.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Exit"), this));
        Cancel->setGeometry(500, 400, 60, 30);
        timer = AddTimer(this, QStringLiteral("Timer1"), 100, false, [this] { ++ticks; });
    }

    ControlArray<QPushButton> Command1;
    ControlArray<QPushButton> Command48;
    ControlArray<QLineEdit> Text1;
    ControlArray<QLabel> Label2;
    Control<QGroupBox> Frame1;
    Control<QRadioButton> Option1;
    Control<QComboBox> Combo1;
    Control<QPushButton> Cancel;
    QTimer* timer = nullptr;
    int ticks = 0;
    // Counts the OnUnload calls, so a test can tell that unloading twice, or closing the window,
    // runs the hook just once.
    int unloads = 0;

  protected:
    void OnUnload() override { ++unloads; }
};

class FormsTest : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        // The base fixture is set up before the panel is created.
        ConsoleTest::SetUp();
        panel = &PanelForm::Instance();
        panel->move(100, 80);
        panel->show();
        // Showing a window posts events; they are handled here so that the tests start with a
        // panel that is laid out and visible.
        QApplication::processEvents();
        // The lock state is a global that outlives the panel, so it is put back to -1, unlocked,
        // before each test.
        MainPanelEnabled = -1;
    }
    template <class T>
    T* control(const char* name) {
        // EXPECT is used because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value. After a failure the caller still receives the null pointer.
        T* c = FindControlAs<T>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // This pointer is not cleared when the form is unloaded and deleted. Tests that look at the
    // form after an unload hold it in a QPointer or ask Loaded() instead.
    PanelForm* panel = nullptr;
};

TEST_F(FormsTest, ControlsAreReachableByStableNames) {
    EXPECT_EQ(FindControl(QStringLiteral("MainForm")), panel);
    EXPECT_EQ(control<QPushButton>("MainForm.Command1(17)"), panel->Command1(17));
    EXPECT_EQ(control<QPushButton>("MainForm.Command48(11)"), panel->Command48(11));
    EXPECT_EQ(control<QLabel>("MainForm.Label2(3)"), panel->Label2(3));
    EXPECT_EQ(control<QGroupBox>("MainForm.Frame1"), panel->Frame1.get());
    EXPECT_EQ(control<QTimer>("MainForm.Timer1"), panel->timer);
    // The array ends at 37. An index past the end and an unknown form both give null, not an
    // error.
    EXPECT_EQ(FindControl(QStringLiteral("MainForm.Command1(38)")), nullptr);
    EXPECT_EQ(FindControl(QStringLiteral("OtherForm.Command1(1)")), nullptr);
    EXPECT_EQ(panel->Label2(2), nullptr);
    EXPECT_TRUE(panel->Command1.Has(37));
}

TEST_F(FormsTest, ClickMouseDownAndMouseUpReachTheArraysHandlerWithTheIndex) {
    std::vector<std::string> seen;
    auto& on = panel->Command1.on();
    on.click = [&](int i) { seen.push_back("click " + std::to_string(i)); };
    on.mouse_down = [&](int i, int16_t button, int16_t shift, float x, float y) {
        seen.push_back("down " + std::to_string(i) + " " + std::to_string(button) + " " +
                       std::to_string(shift));
        // Handlers receive positions in twips while QTest clicks in pixels, so x 10 arrives as 150
        // and y 5 as 75.
        EXPECT_EQ(x, 10.0f * kTwipsPerPixel);
        EXPECT_EQ(y, 5.0f * kTwipsPerPixel);
    };
    on.mouse_up = [&](int i, int16_t button, int16_t, float, float) {
        seen.push_back("up " + std::to_string(i) + " " + std::to_string(button));
    };
    QPushButton* b17 = control<QPushButton>("MainForm.Command1(17)");
    QTest::mouseClick(b17, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 5));
    QTest::mouseClick(b17, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseClick(control<QPushButton>("MainForm.Command1(3)"), Qt::MiddleButton, Qt::ControlModifier,
                      QPoint(10, 5));
    // The button codes are 1 for left, 2 for right and 4 for middle; the shift argument is 1 for
    // Shift and 2 for Ctrl. Down and up come for the three buttons, but a click follows for the
    // left one alone, and after its up.
    const std::vector<std::string> expected = {"down 17 1 1", "up 17 1",    "click 17", "down 17 2 0",
                                               "up 17 2",     "down 3 4 2", "up 3 4"};
    EXPECT_EQ(seen, expected);
}

TEST_F(FormsTest, EnterAndSpaceOnAFocusedButtonClickIt) {
    int clicks = 0;
    panel->Command1.on().click = [&](int i) {
        EXPECT_EQ(i, 5);
        ++clicks;
    };
    QPushButton* b5 = panel->Command1(5);
    // QPushButton reacts to Space by itself, but to Return only as a default or auto-default
    // button, so the two keys are tried separately.
    QTest::keyClick(b5, Qt::Key_Return);
    QTest::keyClick(b5, Qt::Key_Space);
    // A click made from code goes through the same handler, which brings the count to three.
    b5->click();
    EXPECT_EQ(clicks, 3);
}

TEST_F(FormsTest, LabelsOptionsAndCombosClick) {
    std::vector<int> labels;
    panel->Label2.on().click = [&](int i) { labels.push_back(i); };
    QTest::mouseClick(panel->Label2(3), Qt::LeftButton);
    // The right button does not click a label, so the list keeps its one entry.
    QTest::mouseClick(panel->Label2(3), Qt::RightButton);
    EXPECT_EQ(labels, std::vector<int>{3});

    int option = 0, combo = 0;
    panel->Option1.on().click = [&](int i) {
        // A control that is not part of an array passes -1 as its index.
        EXPECT_EQ(i, -1);
        ++option;
    };
    panel->Combo1.on().click = [&](int) { ++combo; };
    // Changing the option or the combo from code raises Click as well, so code that sets these
    // controls has to expect its own handler to run.
    panel->Option1->setChecked(true);
    panel->Combo1->setCurrentIndex(1);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(combo, 1);
}

// One key press as Qt describes it, with the virtual key code that the handler should receive for
// it.
struct VkCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int16_t code;
};

// The same Qt key can stand for two codes: 9 is 105 on the keypad and 57 in the main row. Letters
// keep one code with or without Shift, so Shift+Z is still 90.
TEST_F(FormsTest, KeyDownGivesThePlatformsVirtualKeyCodes) {
    const VkCase cases[] = {
        {Qt::Key_0, Qt::KeypadModifier, 96},       {Qt::Key_9, Qt::KeypadModifier, 105},
        {Qt::Key_0, Qt::NoModifier, 48},           {Qt::Key_9, Qt::NoModifier, 57},
        {Qt::Key_A, Qt::NoModifier, 65},           {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_Escape, Qt::NoModifier, 27},      {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_F12, Qt::NoModifier, 123},        {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_Down, Qt::NoModifier, 40},        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},   {Qt::Key_Right, Qt::NoModifier, 39},
        {Qt::Key_Backspace, Qt::NoModifier, 8},    {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Minus, Qt::NoModifier, 189},      {Qt::Key_Period, Qt::NoModifier, 190},
        {Qt::Key_Period, Qt::KeypadModifier, 110},
    };
    std::vector<std::pair<int, int16_t>> seen;
    panel->Text1.on().key_down = [&](int i, int16_t& code, int16_t) { seen.emplace_back(i, code); };
    for (const VkCase& c : cases) {
        // The list is emptied for each case, so its size shows how many keys went down for that
        // one press.
        seen.clear();
        QTest::keyClick(panel->Text1(1), c.key, c.modifiers);
        // A modifier goes down first, with its own code (Shift 16).
        ASSERT_EQ(seen.size(), c.modifiers & Qt::ShiftModifier ? 2u : 1u) << c.code;
        if (seen.size() == 2) {
            EXPECT_EQ(seen[0].second, 16);
        }
        EXPECT_EQ(seen.back().first, 1);
        EXPECT_EQ(seen.back().second, c.code);
        // Starts as false so that the check below sees what QtKeyOfVirtualKey reports for this
        // code and not the answer of the case before.
        bool keypad = false;
        // The way back gives the key (Return for both Enter keys), and the keypad for 96 to 111.
        EXPECT_EQ(QtKeyOfVirtualKey(c.code, &keypad), c.key == Qt::Key_Enter ? Qt::Key_Return : c.key)
            << c.code;
        EXPECT_EQ(keypad, c.code >= 96 && c.code <= 111) << c.code;
    }
    EXPECT_EQ(VirtualKeyCode(Qt::Key_F11, false), 122);
    // A key without a virtual key code gives 0.
    EXPECT_EQ(VirtualKeyCode(Qt::Key_unknown, false), 0);
}

TEST_F(FormsTest, KeyHandlersChangeOrDropKeys) {
    QLineEdit* box = panel->Text1(0);
    auto& on = panel->Text1.on();
    int16_t last_shift = -1;
    // The code is passed by reference, and the value the handler leaves in it decides what happens
    // to the key: 0 drops it.
    on.key_down = [&](int, int16_t& code, int16_t shift) {
        last_shift = shift;
        if (code == kVkDown) code = 0;  // dropped before the box sees it
    };
    // An integer field: digits and Backspace pass, everything else beeps.
    on.key_press = [&](int, int16_t& ascii) {
        // The return skips the filter, so the replaced character reaches the box without being
        // tested.
        if (ascii == 'x') {
            ascii = '7';  // changed: the box gets the new character
            return;
        }
        FilterFieldKey(FieldKind::Integer, ascii, box);
    };
    // BeepCount is a running total, so the difference is what counts.
    const int32_t beeps = BeepCount();
    // The characters a, - and . are refused with one beep each, and x turns into 7, which leaves
    // 1237 and three beeps.
    QTest::keyClicks(box, QStringLiteral("1a2-3.x"));
    EXPECT_EQ(box->text(), QStringLiteral("1237"));
    EXPECT_EQ(BeepCount() - beeps, 3);
    // Backspace also passes through the integer filter, and it takes the 7 away again.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    // Shift and Ctrl go down before the A, so the last value recorded is the one for the A, with
    // both bits set.
    EXPECT_EQ(last_shift, kShiftMask | kCtrlMask);
}

TEST_F(FormsTest, KeyPressGivesDoubleByteCharactersAsNegativeCodes) {
    std::vector<int16_t> codes;
    panel->Text1.on().key_press = [&](int, int16_t& ascii) { codes.push_back(ascii); };
    // The event is built by hand so that it can carry a double-byte character as its text,
    // together with an unknown key.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x3042)));
    QApplication::sendEvent(panel->Text1(0), &a);
    QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"));
    QApplication::sendEvent(panel->Text1(0), &b);
    ASSERT_EQ(codes.size(), 2u);
    // U+3042 is the byte pair 82 A0 in the Japanese ANSI code page. 0x82A0 is 33440, which does
    // not fit a signed 16-bit number and becomes -32096.
    EXPECT_EQ(codes[0], static_cast<int16_t>(0x82A0));
    EXPECT_EQ(codes[1], 'B');
    // A handler that leaves the code alone lets the original character through, although it saw a
    // negative number.
    EXPECT_EQ(panel->Text1(0)->text(), QString(QChar(0x3042)) + QStringLiteral("B"));
}

// A form whose table puts a form-level field between two fields of a frame:
// the focus keys follow the table, not the frames.
constexpr FormDesign kTabDesign{"Tabs", 4800, 3000, kNoColor, 0, kFixedBorder};
// Going frame by frame would visit Text1 0, 1, 3, 2; the order of this table gives 0, 1, 2, 3. The
// label and the disabled field are there to be passed over.
constexpr ControlDesign kTabControls[] = {
    design::TextBox("Text1", 0, 240, 240, 1200, 360),
    design::Frame("Frame1", -1, 240, 700, 4200, 1200, "Frame"),
    design::TextBox("Text1", 1, 120, 300, 1200, 360).In("Frame1"),
    design::TextBox("Text1", 2, 2400, 240, 1200, 360),
    design::TextBox("Text1", 3, 1440, 300, 1200, 360).In("Frame1"),
    design::Label("Label1", -1, 240, 2000, 1200, 300, "Label"),
    design::TextBox("Text1", 4, 2400, 2000, 1200, 360, "", kDisabled),
    design::Button("Command1", -1, 240, 2400, 1200, 435, "Set"),
    design::Button("Command2", -1, 1680, 2400, 1200, 435, "Cancel", kCancel),
};

class TabForm : public SingleForm<TabForm> {
  public:
    // The members below are initialised with their owner and name before the constructor body
    // runs, so the arrays are ready when BuildForm creates the controls for them.
    TabForm() : SingleForm(QStringLiteral("TabForm")) { BuildForm(*this, kTabDesign, kTabControls); }
    ControlArray<QLineEdit> Text1{this, "Text1"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};
};

TEST_F(FormsTest, TabAndShiftTabFollowTheDesignTablesOrderAndNoKeyHandlerSeesThem) {
    TabForm& form = TabForm::Instance();
    form.show();
    form.activateWindow();
    QApplication::processEvents();
    std::vector<int16_t> keys;
    // The three key handlers put what they see into one list, so a Tab that slipped through in
    // whatever form would be found there.
    auto& on = form.Text1.on();
    on.key_down = [&](int, int16_t& code, int16_t) { keys.push_back(code); };
    on.key_up = [&](int, int16_t& code, int16_t) { keys.push_back(code); };
    // An integer field's filter, which would drop a Tab character with a beep.
    on.key_press = [&](int i, int16_t& ascii) {
        keys.push_back(ascii);
        FilterFieldKey(FieldKind::Integer, ascii, form.Text1(i));
    };
    int clicks = 0;
    form.Command1.on().key_down = [&](int, int16_t& code, int16_t) { keys.push_back(code); };
    form.Command1.on().click = [&](int) { ++clicks; };
    const int32_t beeps = BeepCount();

    // The disabled field and the label take no focus.
    const std::vector<QWidget*> order = {form.Text1(0), form.Text1(1),       form.Text1(2),
                                         form.Text1(3), form.Command1.get(), form.Command2.get(),
                                         form.Text1(0)};
    // The walk needs a known starting point; the order list ends with this same field to check
    // that the focus wraps round.
    form.Text1(0)->setFocus();
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The form's focusWidget() is the child that has the focus or would get it, so this does
        // not depend on the window being active on the desktop.
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form.focusWidget(), order[i]) << i;
    }
    // Goes back through the same list. Even steps send Backtab and odd steps send Tab with Shift,
    // so both forms are tried three times.
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        // Shift+Tab as the keyboard gives it (Backtab) and as a test types it.
        if (i % 2 == 0) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        }
        EXPECT_EQ(form.focusWidget(), order[i - 1]) << i;
    }
    // Only the Shift keys themselves went down and up on the fields and the button.
    for (int16_t key : keys) EXPECT_EQ(key, 16);
    EXPECT_EQ(clicks, 0);
    // The integer filter beeps at a character it refuses, so an unchanged count means that no Tab
    // character came to it.
    EXPECT_EQ(BeepCount(), beeps);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form.Text1(i)->text(), QString()) << i;
    // Ctrl+Tab is an ordinary key: the handlers see it.
    QTest::keyClick(form.Text1(0), Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab does not move the focus, and its code is handed to key_down like that of other
    // keys.
    EXPECT_EQ(form.focusWidget(), form.Text1(0));
    EXPECT_NE(std::find(keys.begin(), keys.end(), kVkTab), keys.end());
}

TEST_F(FormsTest, EscClicksTheCancelButtonFromAnyControl) {
    int cancels = 0;
    std::vector<int16_t> keys;
    panel->Cancel.on().click = [&](int) { ++cancels; };
    panel->Text1.on().key_down = [&](int, int16_t& code, int16_t) { keys.push_back(code); };
    // Without the marker the box's own handler sees Esc.
    QTest::keyClick(panel->Text1(0), Qt::Key_Escape);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(keys, std::vector<int16_t>{27});

    // From here on Esc is taken before the focused control's handlers run, so key_down does not
    // see it again and the list stays at one entry.
    panel->SetCancelButton(panel->Cancel.get());
    QTest::keyClick(panel->Text1(0), Qt::Key_Escape);
    QTest::keyClick(panel->Command1(4), Qt::Key_Escape);
    // The key works the same way when it goes to the form itself and not to one of its controls.
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(cancels, 3);
    EXPECT_EQ(keys.size(), 1u);
    // A disabled cancel button is not clicked.
    panel->Cancel->setEnabled(false);
    QTest::keyClick(panel->Text1(0), Qt::Key_Escape);
    EXPECT_EQ(cancels, 3);
}

TEST_F(FormsTest, UnloadingDiscardsTheControlsAndKeepsTheFormLevelValues) {
    const int32_t openings = PanelForm::Level().openings;
    panel->Text1(0)->setText(QStringLiteral("typed"));
    // A QPointer turns null when its object is deleted, so these two can tell an unloaded form
    // from a deleted one.
    QPointer<QLineEdit> old_box = panel->Text1(0);
    QPointer<PanelForm> old = panel;
    old->Unload();
    old->Unload();  // a second unload does nothing
    // The old form can still be read here because unloading leaves the deletion to the event loop.
    EXPECT_EQ(old->unloads, 1);
    EXPECT_FALSE(old->isVisible());
    // Loaded() and the control names let go of the form at once, before the object itself is gone.
    EXPECT_EQ(PanelForm::Loaded(), nullptr);
    EXPECT_EQ(FindControl(QStringLiteral("MainForm.Text1(0)")), nullptr);
    // No event loop is running in the test, so the pending deletions are carried out by hand. The
    // text box goes with the form that owns it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(old_box.isNull());

    PanelForm& fresh = PanelForm::Instance();
    // Instance() builds a new form once the old one is unloaded. Its constructor adds one to the
    // count kept from before, while the typed text is gone.
    EXPECT_EQ(PanelForm::Level().openings, openings + 1);
    EXPECT_EQ(control<QLineEdit>("MainForm.Text1(0)")->text(), QString());
    EXPECT_EQ(&fresh, PanelForm::Loaded());
}

TEST_F(FormsTest, AnUnloadFromTheFormsOwnHandlerIsSafe) {
    // The form is unloaded while the click on its own button is still being delivered. Deleting it
    // at once would destroy the button under the running event.
    panel->Command1.on().click = [this](int) { panel->Unload(); };
    QTest::mouseClick(panel->Command1(2), Qt::LeftButton);
    EXPECT_EQ(PanelForm::Loaded(), nullptr);
    // The handler has returned by now, so the form can be deleted without pulling away an object
    // still in use.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormsTest, ClosingByTheWindowUnloads) {
    QPointer<PanelForm> old = panel;
    // Closing the window ends in the same unload as calling Unload(), with OnUnload run once.
    panel->close();
    EXPECT_EQ(old->unloads, 1);
    EXPECT_EQ(PanelForm::Loaded(), nullptr);
}

TEST_F(FormsTest, AModalShowingReturnsWhenTheFormIsUnloadedOrHidden) {
    // ShowModal does not return while the form is up, so the click is queued first and is
    // delivered by the event loop that ShowModal runs.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(panel->IsModalShowing());
        QTest::mouseClick(panel->Command1(1), Qt::LeftButton);
    });
    panel->Command1.on().click = [this](int) { panel->hide(); };
    panel->ShowModal();
    // Hiding ends the modal showing but keeps the form loaded, so the same panel can be shown
    // modally again below.
    EXPECT_FALSE(panel->IsModalShowing());

    panel->Command1.on().click = [this](int) { panel->Unload(); };
    QTimer::singleShot(0, [this] { panel->Command1(1)->click(); });
    QPointer<PanelForm> self = panel;
    panel->ShowModal();
    // The unloaded form may already be deleted at this point, so the static Loaded() is asked and
    // not the panel.
    EXPECT_EQ(PanelForm::Loaded(), nullptr);
}

TEST_F(FormsTest, TimersRunTheirHandlers) {
    panel->timer->start();
    EXPECT_EQ(panel->timer->interval(), 100);
    // No events are processed from here to the check, so the running timer cannot add a tick of
    // its own.
    const int before = panel->ticks;
    // One tick delivered by hand rather than waited for: the handler runs on the emission.
    ASSERT_TRUE(QMetaObject::invokeMethod(panel->timer, "timeout"));
    EXPECT_EQ(panel->ticks, before + 1);
}

TEST_F(FormsTest, SetMainPanelEnabledLocksButtons0To34AndExitOnly) {
    SetMainPanelEnabled(0);
    EXPECT_EQ(MainPanelEnabled, 0);
    for (int i = 0; i <= 34; ++i) EXPECT_FALSE(panel->Command1(i)->isEnabled()) << i;
    // Buttons 35 to 37 of the same array stay usable under the lock.
    for (int i = 35; i <= 37; ++i) EXPECT_TRUE(panel->Command1(i)->isEnabled()) << i;
    for (int i = 0; i <= 10; ++i) EXPECT_TRUE(panel->Command48(i)->isEnabled()) << i;
    // The last button of the function-key bar is the one in that array that the lock covers.
    EXPECT_FALSE(panel->Command48(11)->isEnabled());
    SetMainPanelEnabled(-1);
    EXPECT_EQ(MainPanelEnabled, -1);
    for (int i = 0; i <= 34; ++i) EXPECT_TRUE(panel->Command1(i)->isEnabled()) << i;
    EXPECT_TRUE(panel->Command48(11)->isEnabled());
}

TEST_F(FormsTest, ASixAxisArmKeepsTheRedundantAxisButtonsDisabled) {
    AxisCount = 6;
    SetMainPanelEnabled(0);
    // Unlocking does not simply enable the whole range: with six axes, buttons 6 and 13 stay
    // disabled while their neighbours 5 and 14 come back.
    SetMainPanelEnabled(-1);
    EXPECT_FALSE(panel->Command1(6)->isEnabled());
    EXPECT_FALSE(panel->Command1(13)->isEnabled());
    EXPECT_TRUE(panel->Command1(5)->isEnabled());
    EXPECT_TRUE(panel->Command1(14)->isEnabled());
}

TEST_F(FormsTest, TheLockRecordsItsStateAroundTheButtonChanges) {
    // Seen from a button's change: locking has set 0 already, unlocking sets -1 only after.
    std::vector<int16_t> seen;
    // A class inside a function cannot use the function's local variables, so the list is reached
    // through a pointer.
    struct Watch : QObject {
        std::vector<int16_t>* seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::EnabledChange) seen->push_back(MainPanelEnabled);
            // Returning false lets the event go on to the button; the filter just watches.
            return false;
        }
    } watch;
    watch.seen = &seen;
    panel->Command1(0)->installEventFilter(&watch);
    SetMainPanelEnabled(0);
    SetMainPanelEnabled(-1);
    // Both entries are 0. Locking stores 0 before it disables the button, and unlocking enables
    // the button while 0 is still stored and writes -1 afterwards.
    EXPECT_EQ(seen, (std::vector<int16_t>{0, 0}));
    // The watch is a local object and the panel outlives it, so it is taken off before the test
    // ends.
    panel->Command1(0)->removeEventFilter(&watch);
}

TEST_F(FormsTest, TheAnchorFollowsThePanelAndItsButtonFrame) {
    panel->move(145, 265);
    QApplication::processEvents();
    // The result goes into the globals SubFormLeft and SubFormTop, which ShowDialogAtAnchor reads
    // later.
    UpdateDialogAnchor(panel, panel->Frame1.get());
    // The expected point uses the frame's design size as plain numbers, so a wrong size read from
    // the frame would show as a different anchor.
    const QPoint expected = DialogAnchor(LeftTwips(panel), TopTwips(panel), 9585, 3915);
    EXPECT_EQ(WidthTwips(panel->Frame1.get()), 9585);   // 639 pixels
    EXPECT_EQ(HeightTwips(panel->Frame1.get()), 3915);  // 261 pixels
    EXPECT_EQ(SubFormLeft, expected.x());
    EXPECT_EQ(SubFormTop, expected.y());
}

// A dialog of the usual protocol, for the opening and closing steps.
class ValueDialog : public SingleForm<ValueDialog> {
  public:
    ValueDialog() : SingleForm(QStringLiteral("ValueDialog")) {
        SetControlBox(false);
        resize(200, 100);
        Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(this));
    }
    void ShowSubForm() {
        // Qt hides a visible window when its flags change, so the topmost flag is set before the
        // dialog is shown.
        SetTopmost(true);
        // The second argument is the control that gets the focus once the dialog is open.
        ShowDialogAtAnchor(*this, Text1.get());
    }
    Control<QLineEdit> Text1;

  protected:
    // Runs as part of Unload(); StandardClosing unlocks the panel and hands the focus back to the
    // button named by ReturnButton.
    void OnUnload() override { StandardClosing(); }
};

TEST_F(FormsTest, DialogsOpenAtTheAnchorLockThePanelAndGiveTheFocusBack) {
    panel->activateWindow();
    SubFormLeft = 3000;  // 200 pixels
    SubFormTop = 1500;   // 100 pixels
    // An index into Command1: the button that gets the focus back when the dialog closes.
    ReturnButton = 17;
    ValueDialog& dialog = ValueDialog::Instance();
    dialog.ShowSubForm();
    QApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(200, 100));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_FALSE(panel->Command1(17)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Text1.get());
    // The function-key bar stays usable while the dialog is open.
    EXPECT_TRUE(panel->Command48(0)->isEnabled());
    // The panel is locked by disabling its buttons, not by making a window modal, which is what
    // leaves the function-key bar usable.
    EXPECT_EQ(panel->windowModality(), Qt::NonModal);

    dialog.Unload();
    QApplication::processEvents();
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_TRUE(panel->Command1(17)->isEnabled());
    // A disabled button cannot take the focus in Qt, so closing has to unlock the panel before it
    // gives the focus to button 17.
    EXPECT_EQ(panel->focusWidget(), panel->Command1(17));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormsTest, TheLoadingSignShowsAtTheAnchorWithoutLockingThePanel) {
    // At 15 twips to the pixel, 1500 and 750 place the sign at 100, 50.
    SubFormLeft = 1500;
    SubFormTop = 750;
    LoadSignForm::Instance().ShowSubForm();
    LoadSignForm* sign = LoadSignForm::Loaded();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->windowTitle(), QStringLiteral("Load"));
    EXPECT_EQ(control<QLabel>("LoadSignForm.Label1")->text(), QStringLiteral("Loading ..."));
    EXPECT_EQ(sign->frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_TRUE(sign->isVisible());
    // Unlike the dialog above, the sign leaves the panel unlocked while it is showing.
    EXPECT_EQ(MainPanelEnabled, -1);
    sign->EndSubForm();
    EXPECT_EQ(LoadSignForm::Loaded(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Colors, TakeThePlatformsColourWords) {
    // A QLabel needs a running QApplication, so the test program has to create one even for tests
    // without the fixture.
    QLabel label;
    SetForeColor(&label, kColorRed);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(ForeColor(&label), kColorRed);
    SetBackColor(&label, kColorYellow);  // &H80FFFF: red FF, green FF, blue 80
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(255, 255, 128));
    // This word names a system colour and not an RGB value. The palette gets the application's
    // button colour, while BackColor still returns the word that was set, so the two have to be
    // kept apart.
    SetBackColor(&label, kColorButtonFace);
    EXPECT_EQ(label.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(BackColor(&label), kColorButtonFace);
}

TEST(SettingsStore, KeepsValuesByApplicationSectionAndKey) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the store at a temporary folder, so the test starts without saved values and leaves
    // the user's settings alone.
    SetSettingsFolder(dir.path());
    // A key that was never saved gives the default passed by the caller.
    EXPECT_EQ(GetSetting(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Left"),
                         QStringLiteral("0")),
              QStringLiteral("0"));
    SaveSetting(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Left"),
                QStringLiteral("2175"));
    // This application name differs from the one above in letter case alone, and the two go to
    // separate INI file names.
    SaveSetting(QStringLiteral("Tavo"), QStringLiteral("Parameter"), QStringLiteral("Armno"),
                QStringLiteral("3"));
    SaveSetting(QStringLiteral("Tavo"), QStringLiteral("Parameter"), QStringLiteral("Simspeed"),
                QStringLiteral("x1"));
    EXPECT_EQ(GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"),
                               QStringLiteral("Left"), 0),
              2175);
    EXPECT_EQ(
        GetSettingNumber(QStringLiteral("TAVO"), QStringLiteral("WindowsPosition"), QStringLiteral("Top"), 0),
        0);
    EXPECT_EQ(
        GetSettingNumber(QStringLiteral("Tavo"), QStringLiteral("Parameter"), QStringLiteral("Armno"), -1),
        3);
    // "x1" is stored but is not a number, so the caller's default of -1 comes back and not 0.
    EXPECT_EQ(
        GetSettingNumber(QStringLiteral("Tavo"), QStringLiteral("Parameter"), QStringLiteral("Simspeed"), -1),
        -1);
    // One INI file per application, the section as its group.
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/ZR70/TAVO.ini")));
    QFile ini(dir.path() + QStringLiteral("/ZR70/Tavo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Reading the raw file checks the layout on disk as well, which a round trip through the store
    // alone would not show.
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[Parameter]"));
    EXPECT_TRUE(text.contains("Armno=3"));
}

TEST(StartupGlobals, TakeTheStartupValues) {
    // The values are process-wide globals that other tests may have changed, so the routine is
    // called here and not assumed to have run.
    InitStartupGlobals();
    EXPECT_EQ(StartFolder, QDir::currentPath());
    EXPECT_EQ(TeachingKeyCaption, QStringLiteral("Teaching"));
    EXPECT_EQ(OffsetKind, 1);
    EXPECT_EQ(JogModeCode, 0);
    EXPECT_EQ(JogAxisMask, 0);
}

}  // namespace
}  // namespace zr70::console
