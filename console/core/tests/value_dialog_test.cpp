// The dialogs' common path on a probe dialog over the main panel: the key
// filters and byte limit of the field kinds, field navigation with the
// disabled S3 row skipped, the parse-failure boxes, the confirmation box, the
// standard opening and closing, Cancel and Esc, chained closing, caption
// dispatch and the shown numbers.
#include "console/core/value_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <limits>

#include "console/core/ansi_text.hpp"
#include "console/core/globals.hpp"
#include "console/testing/console_fixture.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// Kept apart from the form object and reached through Level(), so it is still there after the form
// has been unloaded. It therefore has to be reset by hand.
struct ProbeLevel {
    int16_t handed_over = 0;  // the chaining flag
};

// The main panel's buttons that the lock touches, by their names.
class PanelForm : public SingleForm<PanelForm> {
  public:
    PanelForm() : SingleForm(QStringLiteral("MainForm")) {
        resize(700, 300);
        Command1.Init(this, QStringLiteral("Command1"));
        // Indices 0 to 34 are switched off while a dialog is open; 35 to 37 are there to show that
        // the lock stops short of them.
        for (int i = 0; i < 38; ++i)
            Command1.Add(i, new QPushButton(QString::number(i), this))
                ->setGeometry(5 + (i % 10) * 60, 10 + (i / 10) * 40, 55, 30);
        Command48.Init(this, QStringLiteral("Command48"));
        // Index 11 carries F12, the one key of this bar that the lock disables.
        for (int i = 0; i < 12; ++i)
            Command48.Add(i, new QPushButton(QStringLiteral("F%1").arg(i + 1), this))
                ->setGeometry(5 + i * 50, 200, 45, 30);
    }
    ControlArray<QPushButton> Command1;
    ControlArray<QPushButton> Command48;
};

// A dialog with one field of each kind and a seven-row joint column.
class ProbeForm : public SingleForm<ProbeForm, ProbeLevel> {
  public:
    ProbeForm() : SingleForm(QStringLiteral("ProbeForm")) {
        SetControlBox(false);
        resize(400, 400);
        Rows.Init(this, QStringLiteral("Rows"));
        for (int i = 0; i < 7; ++i)
            Rows.Add(i, new QLineEdit(QStringLiteral("0.0"), this))->move(10, 10 + 30 * i);
        // Creates a stand-alone field under the given name, by which the tests later find it as
        // "ProbeForm." plus that name.
        const auto single = [this](Control<QLineEdit>& box, const char* name, int y) {
            box.Bind(this, QLatin1String(name), new QLineEdit(this))->move(200, y);
        };
        single(IntegerBox, "IntegerBox", 10);
        single(SignedBox, "SignedBox", 40);
        single(RealBox, "RealBox", 70);
        single(UnsignedBox, "UnsignedBox", 100);
        single(TextBox, "TextBox", 130);
        Command1.Bind(this, QStringLiteral("Command1"), new QPushButton(QStringLiteral("Set"), this))
            ->move(10, 300);
        Command2.Bind(this, QStringLiteral("Command2"), new QPushButton(QStringLiteral("Cancel"), this))
            ->move(200, 300);
        // The row array is registered first, which makes Rows(0) the field that gets the focus on
        // opening.
        dialog.AddFields(Rows, FieldKind::Real);
        dialog.AddField(IntegerBox, FieldKind::Integer);
        dialog.AddField(SignedBox, FieldKind::SignedInteger);
        dialog.AddField(RealBox, FieldKind::Real);
        dialog.AddField(UnsignedBox, FieldKind::UnsignedReal);
        dialog.AddField(TextBox, FieldKind::Text, 32);
        // The order matters: the first button is Set, the target of field navigation, and the
        // second is Cancel, which the dialog helper connects to unloading. That is why only
        // Command1 gets a handler here.
        dialog.SetButtons(Command1, Command2);
        Command1.on().click = [this](int) { ++sets; };
    }

    ControlArray<QLineEdit> Rows;
    Control<QLineEdit> IntegerBox, SignedBox, RealBox, UnsignedBox, TextBox;
    Control<QPushButton> Command1, Command2;
    // Declared after the controls, so it is destroyed before them. Its initializer has run by the
    // time the constructor body registers the fields.
    ValueDialog dialog{*this};
    int sets = 0;

  protected:
    // Cancel, Esc, HandOver and a direct Unload all end here. A flag of 0 runs the standard
    // closing, which unlocks the panel and returns the focus; after a hand-over the flag is 1 and
    // the panel stays locked.
    void OnUnload() override { dialog.Closing(Level().handed_over); }
};

class ValueDialogTest : public testing::ConsoleTest {
  protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        // Index of the panel button that receives the focus when a dialog closes; the closing
        // tests look for Command1(11).
        ReturnButton = 11;
        panel_ = &PanelForm::Instance();
        panel_->show();
        // -1 means enabled and 0 locked. The panel has to exist and be enabled before a dialog
        // opens, or the lock would have nothing to change. The probe is created last and stays
        // hidden until open().
        SetMainPanelEnabled(-1);
        QApplication::processEvents();
        probe_ = &ProbeForm::Instance();
    }
    // Opens the probe with the standard opening and a read that succeeds.
    void open() {
        // The callback stands for reading the current values; true lets the opening go on. Events
        // are processed afterwards so that showing and focus changes have taken effect before a
        // test looks.
        ASSERT_TRUE(probe_->dialog.Open([] { return true; }));
        QApplication::processEvents();
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Not simply the opposite of panel_unlocked(): a panel with some buttons on and some off
    // satisfies neither, so a partial lock is caught from both sides.
    bool panel_locked() const {
        for (int i = 0; i <= 34; ++i)
            if (panel_->Command1(i)->isEnabled()) return false;
        return !panel_->Command48(11)->isEnabled() && MainPanelEnabled == 0;
    }
    bool panel_unlocked() const {
        for (int i = 0; i <= 34; ++i)
            if (!panel_->Command1(i)->isEnabled()) return false;
        return panel_->Command48(11)->isEnabled() && MainPanelEnabled == -1;
    }

    PanelForm* panel_ = nullptr;
    ProbeForm* probe_ = nullptr;
};

// Types one character as the keyboard gives it (a double-byte one has no Qt key).
void type_char(QWidget* box, QChar c) {
    const bool ascii = c.unicode() < 0x80;
    // Qt key codes for letters equal their upper-case ASCII codes, hence toUpper(). The line edit
    // inserts the event's text, not its key code, so Key_unknown is enough for a double-byte
    // character.
    const int key = ascii ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    // sendEvent delivers at once, so filter and insertion are both finished when this returns.
    QApplication::sendEvent(box, &press);
}

TEST_F(ValueDialogTest, KeyFiltersLetThroughOnlyTheCharactersOfTheirKind) {
    // Each refused character costs one beep: in "12a-3.4" the integer field drops "a", "-" and
    // ".", leaving "1234" and 3 beeps. The filters look at the character alone and not at its
    // position, so "-123-" can be typed into the signed field.
    const struct {
        const char* field;
        const char* typed;
        const char* shown;
        int beeps;
    } cases[] = {
        {"IntegerBox", "12a-3.4", "1234", 3},
        {"SignedBox", "-12a.3-", "-123-", 2},
        {"RealBox", "-1.5a+2", "-1.52", 2},
        // "-" and "." anywhere while typing; Set refuses them where misplaced.
        {"RealBox", "1-2..3", "1-2..3", 0},
        {"UnsignedBox", "-1.5e", "1.5", 2},
        {"TextBox", "ab -+.1", "ab -+.1", 0},
        // Full-width digits are no digits.
        {"RealBox",
         "\xef\xbc\x91"
         "2",
         "2", 1},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* box = FindControlAs<QLineEdit>(QStringLiteral("ProbeForm.") + QLatin1String(c.field));
        ASSERT_NE(box, nullptr);
        // The cases share one open dialog and several use the same field, so it is emptied first.
        box->clear();
        box->setFocus();
        const int32_t beeps = BeepCount();
        for (QChar ch : QString::fromUtf8(c.typed)) type_char(box, ch);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(BeepCount() - beeps, c.beeps);
        // Backspace always passes.
        QTest::keyClick(box, Qt::Key_Backspace);
        // chopped(1) is the expected text without its last character, which is what one Backspace
        // at the end must leave.
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown).chopped(1));
    }
}

TEST_F(ValueDialogTest, TextFieldKeepsTypedTextWithinItsBytes) {
    open();
    QLineEdit* box = probe_->TextBox.get();
    const QString a = QString(QChar(0x3042));  // two bytes in CP932
    // A select_from of -1 means no selection, with the cursor at the end. Selected bytes count as
    // free because typing replaces them: with 16 double-byte characters and one selected, 30 bytes
    // remain, so one of the rows with a double-byte key is decided by what is selected and not by
    // the length alone.
    const struct {
        QString before;
        int select_from, select_length;
        QChar typed;
        bool taken;
    } cases[] = {
        {QString(31, QLatin1Char('x')), -1, 0, QLatin1Char('y'), true},   // 31 + 1 = 32 bytes
        {QString(31, QLatin1Char('x')), -1, 0, QChar(0x3042), false},     // 31 + 2 > 32
        {QString(32, QLatin1Char('x')), -1, 0, QLatin1Char('y'), false},  // full
        {QString(30, QLatin1Char('x')), -1, 0, QChar(0x3042), true},      // 30 + 2 = 32
        {a.repeated(16), -1, 0, QLatin1Char('y'), false},                 // 16 double-byte = 32
        // A selection of two characters leaves 30 bytes: a double-byte one fits.
        {QString(32, QLatin1Char('x')), 0, 2, QChar(0x3042), true},
        // One selected double-byte character of 32 bytes: a single byte fits, a double does not.
        {a.repeated(16), 15, 1, QLatin1Char('y'), true},
        {a.repeated(16), 15, 1, QChar(0x3042), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " + " + QString(c.typed).toStdString());
        box->setText(c.before);
        if (c.select_from >= 0) {
            box->setSelection(c.select_from, c.select_length);
        } else {
            box->end(false);
        }
        const int32_t beeps = BeepCount();
        type_char(box, c.typed);
        EXPECT_EQ(BeepCount() - beeps, c.taken ? 0 : 1);
        // In rows where the text already holds the typed character, finding it proves nothing, so
        // there the beep count above tells whether it was taken.
        EXPECT_EQ(box->text().contains(c.typed), c.taken || c.before.contains(c.typed));
        EXPECT_LE(AnsiByteCount(box->text()), 32);
    }
    // Backspace always passes, even at the limit.
    box->setText(QString(32, QLatin1Char('x')));
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text().size(), 31);
    // What goes to the library is cut at a character boundary.
    box->setText(QString(31, QLatin1Char('x')) + a);
    // setText goes round the key filter, so a field can hold more than its limit, here 31 + 2 = 33
    // bytes. Cutting at byte 32 would leave the first half of the double-byte character, so the
    // whole character is dropped and 31 bytes remain.
    EXPECT_EQ(FieldAnsiText(box, 32), std::string(31, 'x'));
    box->setText(QStringLiteral("ab") + a);
    EXPECT_EQ(FieldAnsiText(box, 32), std::string("ab\x82\xa0"));
}

TEST_F(ValueDialogTest, NavigationMovesOverTheRowsAndSkipsTheDisabledS3Row) {
    open();
    const int kSet = -1;
    // Row index 2 is S3. When it is disabled, Down and Enter from 1 land on 3, and Up from 3 lands
    // on 1. Up from row 0 goes to Set and does not wrap round to row 6.
    const struct {
        bool s3_enabled;
        int from;
        Qt::Key key;
        int to;  // row index, or kSet
    } cases[] = {
        {true, 0, Qt::Key_Down, 1},    {true, 1, Qt::Key_Down, 2},  {true, 1, Qt::Key_Return, 2},
        {true, 3, Qt::Key_Up, 2},      {true, 0, Qt::Key_Up, kSet}, {false, 1, Qt::Key_Down, 3},
        {false, 1, Qt::Key_Return, 3}, {false, 3, Qt::Key_Up, 1},   {false, 4, Qt::Key_Up, 3},
        {false, 0, Qt::Key_Up, kSet},  {false, 5, Qt::Key_Down, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.s3_enabled ? " S3 on " : " S3 off ") +
                     std::to_string(static_cast<int>(c.key)));
        // Set anew for each case, since the rows keep their state from the case before.
        probe_->Rows(2)->setEnabled(c.s3_enabled);
        probe_->Rows(c.from)->setFocus();
        const QString before = probe_->Rows(c.from)->text();
        const int32_t beeps = BeepCount();
        QTest::keyClick(probe_->Rows(c.from), c.key);
        // The cast gives both branches a common type; QPushButton* and QLineEdit* do not convert
        // to each other.
        QWidget* expected = c.to == kSet ? static_cast<QWidget*>(probe_->Command1.get()) : probe_->Rows(c.to);
        EXPECT_EQ(focused(), expected);
        EXPECT_EQ(BeepCount(), beeps) << "a navigation key is no typed character";
        EXPECT_EQ(probe_->Rows(c.from)->text(), before);
    }
    // Down from the last field of a one-field or last row lands on Set; a
    // second Enter clicks it.
    probe_->TextBox->setFocus();
    // Enter in a field moves the focus without clicking, so the count checked below comes from the
    // second Enter alone.
    QTest::keyClick(probe_->TextBox.get(), Qt::Key_Return);
    EXPECT_EQ(focused(), probe_->Command1.get());
    QTest::keyClick(probe_->Command1.get(), Qt::Key_Return);
    EXPECT_EQ(probe_->sets, 1);
    // The field got the focus by navigation: its text is selected, so typing replaces it.
    probe_->Rows(2)->setEnabled(true);
    probe_->Rows(3)->setText(QStringLiteral("12.5"));
    probe_->Rows(2)->setFocus();
    QTest::keyClick(probe_->Rows(2), Qt::Key_Down);
    EXPECT_EQ(probe_->Rows(3)->selectedText(), QStringLiteral("12.5"));
    // The single key replaces the selected "12.5"; without the selection the field would end up
    // with both.
    QTest::keyClicks(probe_->Rows(3), QStringLiteral("7"));
    EXPECT_EQ(probe_->Rows(3)->text(), QStringLiteral("7"));
}

TEST_F(ValueDialogTest, ParseFailuresShowTheBoxOfTheirStatusAndFocusTheField) {
    open();
    // A null box means that no message may appear. Texts and captions are compared exactly, down
    // to the trailing space of "Invalid value " and the leading space of " Error". Integer status
    // 1, a point in the text, is returned silently for the calling dialog to deal with.
    const struct {
        const char* field;
        const char* text;
        int16_t status;
        const char* box;
        const char* caption;
    } cases[] = {
        {"RealBox", "", -1, "Please input a number.", "Error"},
        {"RealBox", "1-2", -1, "Please input a number.", "Error"},
        {"RealBox", "1..2", -1, "Please input a number.", "Error"},
        {"RealBox", "-.", -2, "Invalid value ", " Error"},
        {"RealBox",
         "1"
         "000000000000000000000000000000000000000000",
         -2, "Invalid value ", " Error"},
        {"RealBox", "-12.5", 0, nullptr, nullptr},
        {"IntegerBox", "", -1, "Please input an integer.", "Error"},
        {"IntegerBox", "99999999999", -2, "Invalid value ", " Error"},
        {"IntegerBox", "1.5", 1, nullptr, nullptr},  // left to the dialog
        {"IntegerBox", "42", 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        auto* box = FindControlAs<QLineEdit>(QStringLiteral("ProbeForm.") + QLatin1String(c.field));
        box->setText(QLatin1String(c.text));
        // The focus is moved away first, so finding it on the field afterwards shows that the
        // failure put it there.
        probe_->Command1->setFocus();
        // Made anew for each case so that its list of boxes starts empty.
        ScriptedResponder responder;
        int16_t status = 0;
        if (box == probe_->RealBox.get()) {
            float value = 0.0f;
            // ParseReal returns just success or failure, so -9 stands for either failure; which
            // one it was shows in the box text checked below.
            status = probe_->dialog.ParseReal(box, value) ? 0 : -9;
            if (c.status == 0) {
                EXPECT_EQ(value, -12.5f);
            } else {
                EXPECT_EQ(status, -9);
            }
        } else {
            int32_t value = 0;
            status = probe_->dialog.ParseInteger(box, value);
            EXPECT_EQ(status, c.status);
        }
        if (c.box == nullptr) {
            EXPECT_TRUE(responder.boxes().empty());
            continue;
        }
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].text, QLatin1String(c.box));
        EXPECT_EQ(responder.boxes()[0].caption, QLatin1String(c.caption));
        EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(responder.boxes()[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(focused(), box);
    }
    // A dialog's own texts.
    ScriptedResponder responder;
    probe_->RealBox->setText(QString());
    float value = 0.0f;
    // The order is text and caption for input that is no number, then text and caption for a value
    // out of range.
    const ParseBoxTexts own = {"Please input number ", "Error", "Invalid value ", "Error"};
    EXPECT_FALSE(probe_->dialog.ParseReal(probe_->RealBox.get(), value, own));
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text, QStringLiteral("Please input number "));
}

TEST_F(ValueDialogTest, ConfirmationIsAQuestionWithOkAndCancel) {
    // The answers are handed out in order: the first question gets Ok and must return true, the
    // second gets Cancel and must return false.
    ScriptedResponder responder{MsgResult::Ok, MsgResult::Cancel};
    EXPECT_TRUE(Confirm(QStringLiteral("Arm is starting to move.")));
    EXPECT_FALSE(Confirm(QStringLiteral("Arm is starting to move.")));
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(responder.boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(responder.boxes()[0].buttons, MsgButtons::OkCancel);
}

TEST_F(ValueDialogTest, OpeningShowsAtTheAnchorFocusesTheFirstFieldAndLocksThePanel) {
    // At 15 twips to a pixel, 3000 and 1500 give the corner (200, 100) expected below.
    SubFormLeft = 3000;
    SubFormTop = 1500;
    bool read = false;
    // The values are read before the form is shown or the panel locked, so a failed read has
    // neither to undo on screen.
    ASSERT_TRUE(probe_->dialog.Open([&] {
        read = true;
        // Filled while hidden, before the lock.
        EXPECT_FALSE(probe_->isVisible());
        EXPECT_TRUE(panel_unlocked());
        return true;
    }));
    QApplication::processEvents();
    EXPECT_TRUE(read);
    EXPECT_TRUE(probe_->isVisible());
    EXPECT_TRUE(probe_->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(probe_->frameGeometry().topLeft(), QPoint(200, 100));
    EXPECT_EQ(focused(), probe_->Rows(0));
    EXPECT_TRUE(panel_locked());
    // The bar's keys F1 to F11 and the buttons 35 to 37 stay usable.
    for (int i = 0; i <= 10; ++i) EXPECT_TRUE(panel_->Command48(i)->isEnabled()) << i;
    for (int i = 35; i <= 37; ++i) EXPECT_TRUE(panel_->Command1(i)->isEnabled()) << i;

    // Cancel, and Esc from a field or a button, unload with the standard closing.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        // The first round closes the dialog opened above; the later ones need a new instance,
        // because the previous one has been unloaded.
        if (way > 0) {
            probe_ = &ProbeForm::Instance();
            open();
        }
        // A QPointer turns null when its object is deleted, so the check below accepts both a form
        // already destroyed and one unloaded but waiting for deletion.
        QPointer<ProbeForm> form(probe_);
        if (way == 0) QTest::mouseClick(probe_->Command2.get(), Qt::LeftButton);
        if (way == 1) QTest::keyClick(probe_->Rows(3), Qt::Key_Escape);
        if (way == 2) QTest::keyClick(probe_->Command1.get(), Qt::Key_Escape);
        EXPECT_TRUE(!form || form->IsUnloaded());
        EXPECT_EQ(probe_->sets, 0);
        EXPECT_TRUE(panel_unlocked());
        // Asks the panel for its own focus child, which holds even when the panel is not the
        // active window, unlike the application-wide focus.
        EXPECT_EQ(panel_->focusWidget(), panel_->Command1(11));
        // Carries out pending deleteLater() calls now, so that no form from this round is left
        // waiting when the next one starts.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ValueDialogTest, AFailedReadUnloadsWithoutAMessageAndGivesTheFocusBack) {
    ScriptedResponder responder;
    // Another button than ReturnButton holds the focus beforehand, so ending on 11 shows that the
    // closing sets it and does not merely restore the earlier one.
    panel_->Command1(3)->setFocus();
    QPointer<ProbeForm> form(probe_);
    EXPECT_FALSE(probe_->dialog.Open([] { return false; }));
    EXPECT_TRUE(!form || form->IsUnloaded());
    EXPECT_FALSE(probe_->isVisible());
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_TRUE(panel_unlocked());
    EXPECT_EQ(panel_->focusWidget(), panel_->Command1(11));
}

TEST_F(ValueDialogTest, SixAxisArmKeepsItsS3ButtonsDisabledThroughTheLock) {
    AxisCount = 6;
    // Called again because SetUp enabled the panel before AxisCount was changed.
    SetMainPanelEnabled(-1);
    open();
    probe_->Unload();
    // The panel counts as enabled although buttons 6 and 13 are off, so panel_unlocked() would be
    // false here and the buttons are checked one by one. Button 5 shows that its neighbours did
    // come back.
    EXPECT_EQ(MainPanelEnabled, -1);
    EXPECT_FALSE(panel_->Command1(6)->isEnabled());
    EXPECT_FALSE(panel_->Command1(13)->isEnabled());
    EXPECT_TRUE(panel_->Command1(5)->isEnabled());
}

TEST_F(ValueDialogTest, AHandOverKeepsThePanelLockedForTheNextDialog) {
    open();
    // HandOver takes the flag by reference, sets it to 1 and unloads the form. OnUnload passes the
    // flag on to Closing, which then leaves the panel locked for the dialog that follows.
    probe_->dialog.HandOver(ProbeForm::Level().handed_over);
    EXPECT_TRUE(probe_->IsUnloaded());
    EXPECT_EQ(ProbeForm::Level().handed_over, 1) << "a form-level value survives the unload";
    EXPECT_TRUE(panel_locked());
    // Any other closing runs the standard closing.
    ProbeForm::Level().handed_over = 0;
    // The flag outlives the form, which is why it was cleared just before; left at 1, the next
    // plain unload would keep the panel locked.
    probe_ = &ProbeForm::Instance();
    open();
    probe_->Unload();
    EXPECT_TRUE(panel_unlocked());
}

// A dialog whose Set and Cancel are one button array.
class PairForm : public SingleForm<PairForm> {
  public:
    PairForm() : SingleForm(QStringLiteral("PairForm")) {
        Text1.Bind(this, QStringLiteral("Text1"), new QLineEdit(this));
        Command1.Init(this, QStringLiteral("Command1"));
        Command1.Add(0, new QPushButton(QStringLiteral("Set"), this))->move(0, 40);
        Command1.Add(1, new QPushButton(QStringLiteral("Cancel"), this))->move(100, 40);
        dialog.AddField(Text1, FieldKind::Integer);
        // For a button array the Set handler is passed in directly and runs for element 0, while
        // element 1 cancels.
        dialog.SetButtons(Command1, [this] { ++sets; });
    }
    Control<QLineEdit> Text1;
    ControlArray<QPushButton> Command1;
    ValueDialog dialog{*this};
    int sets = 0;

  protected:
    // The constant 0 means that this dialog does not hand over, so each unload runs the standard
    // closing.
    void OnUnload() override { dialog.Closing(0); }
};

TEST_F(ValueDialogTest, ButtonArraysUseElementZeroForSetAndOneForCancel) {
    PairForm& pair = PairForm::Instance();
    ASSERT_TRUE(pair.dialog.Open([] { return true; }));
    QApplication::processEvents();
    QTest::keyClick(pair.Text1.get(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), pair.Command1(0));
    QTest::keyClick(pair.Command1(0), Qt::Key_Return);
    EXPECT_EQ(pair.sets, 1);
    // Set runs the handler but does not close the form; that is left to the handler. Esc then
    // unloads it, and the unchanged count shows that it does so without running Set.
    EXPECT_EQ(PairForm::Loaded(), &pair);
    QTest::keyClick(pair.Text1.get(), Qt::Key_Escape);
    EXPECT_EQ(pair.sets, 1);
    EXPECT_EQ(PairForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_unlocked());
}

// These helpers need no form, so this is a plain TEST without the fixture. Infinity of either sign
// and NaN appear as four dashes at any number of decimals, which covers an angle that overflowed
// in conversion.
TEST(ValueDialogTexts, ShownNumbersAndCaptionDispatch) {
    EXPECT_EQ(FormatShown(30.0, 3), QStringLiteral("30.000"));
    EXPECT_EQ(FormatShown(-0.25, 6), QStringLiteral("-0.250000"));
    EXPECT_EQ(FormatShown(1234.56, 3), QStringLiteral("1234.560"));
    EXPECT_EQ(FormatShown(std::numeric_limits<double>::infinity(), 3), QStringLiteral("----"));
    EXPECT_EQ(FormatShown(-std::numeric_limits<double>::infinity(), 1), QStringLiteral("----"));
    EXPECT_EQ(FormatShown(std::nan(""), 3), QStringLiteral("----"));
    // 0.5 times about 57.2958 is 28.648, shown as 28.6 with one decimal.
    EXPECT_EQ(DegreesText(0.5f, 1), QStringLiteral("28.6"));
    EXPECT_EQ(DegreesText(std::numeric_limits<float>::quiet_NaN(), 3), QStringLiteral("----"));

    struct Row {
        const char* caption;
        int code;
    };
    // The lookup returns a pointer to the matching row, which stays valid only as long as the
    // table does. Captions must match exactly: a trailing space or a different case finds nothing
    // and gives null.
    static constexpr Row rows[] = {{"Base position deviation", 131}, {"Tip position deviation", 132}};
    ASSERT_NE(VariantOfCaption(rows, QStringLiteral("Tip position deviation")), nullptr);
    EXPECT_EQ(VariantOfCaption(rows, QStringLiteral("Tip position deviation"))->code, 132);
    EXPECT_EQ(VariantOfCaption(rows, QStringLiteral("Tip position deviation ")), nullptr);
    EXPECT_EQ(VariantOfCaption(rows, QStringLiteral("tip position deviation")), nullptr);

    struct IndexedRow {
        int16_t index;
        int code;
    };
    static constexpr IndexedRow indexed[] = {{3, 131}, {9, 132}};
    // The number is compared with each row's index field and is not a position in the table: 9
    // finds the second of two rows. 4 lies between the two entries and gives null, not the nearest
    // row.
    ASSERT_NE(VariantOfIndex(indexed, 9), nullptr);
    EXPECT_EQ(VariantOfIndex(indexed, 9)->code, 132);
    EXPECT_EQ(VariantOfIndex(indexed, 4), nullptr);
}

}  // namespace
}  // namespace zr70::console
