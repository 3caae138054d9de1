// One reset puts the whole console back to its design state: a form left open
// with typed values, its form-level values and the session's globals in one
// test are as designed in the next, whichever of the two runs first. Also the
// design table's build (names, kinds, geometry, flags, containers) and the
// window style a form's design gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "console/core/forms.hpp"
#include "console/core/globals.hpp"
#include "console/core/load_sign_form.hpp"
#include "console/core/program.hpp"
#include "console/testing/console_fixture.hpp"
#include "qtclient/message_box.hpp"
#include "qtclient/testing_window_manager.hpp"
#include "qtclient/window_hints.hpp"

namespace zr70::console {
namespace {

using namespace design;

struct ValueLevel {
    int16_t SetFlag = 0;
    int32_t NumberRead = 0;
};

constexpr FormDesign kValueDesign{"Value", 4800, 3000, kNoColor, 0, kFixedBorder};
constexpr ControlDesign kValueControls[] = {
    Label("Label1", -1, 240, 240, 2000, 300, "Value"),
    TextBox("Text1", -1, 2400, 200, 1200, 360, "", kAlignRight),
    Frame("Frame1", -1, 240, 700, 4200, 1200, "Kind"),
    Option("Option1", 0, 120, 300, 1800, 300, "Absolute").In("Frame1"),
    Option("Option1", 1, 120, 700, 1800, 300, "Relative").In("Frame1"),
    Check("Check1", -1, 240, 2000, 1800, 300, "Keep", kDisabled),
    List("List1", -1, 2400, 2000, 1800, 600, kHidden),
    Button("Command1", -1, 240, 2400, 1200, 435, "Set"),
    Button("Command2", -1, 1680, 2400, 1200, 435, "Cancel", kCancel),
};

class ValueForm : public SingleForm<ValueForm, ValueLevel> {
  public:
    ValueForm() : SingleForm(QStringLiteral("ValueForm")) {
        BuildForm(*this, kValueDesign, std::span<const ControlDesign>(kValueControls).subspan(0, 2));
    }
    Control<QLabel> Label1{this, "Label1"};
    Control<QLineEdit> Text1{this, "Text1"};
};

// The form as designed, the session as before start-up, no hook, the program running.
void expect_design_state(const QString& start_folder) {
    EXPECT_EQ(ValueForm::Loaded(), nullptr);
    EXPECT_EQ(LoadSignForm::Loaded(), nullptr);
    EXPECT_EQ(ValueForm::Level().SetFlag, 0);
    EXPECT_EQ(ValueForm::Level().NumberRead, 0);
    EXPECT_EQ(ValueForm::Instance().Text1->text(), QString());
    EXPECT_EQ(ArmNo, 0);
    EXPECT_EQ(AxisCount, 7);
    EXPECT_EQ(MainPanelEnabled, 0);
    EXPECT_EQ(SubFormLeft, 0);
    EXPECT_EQ(ReturnButton, 0);
    EXPECT_EQ(TeachingKeyCaption, QString());
    EXPECT_EQ(StartFolder, start_folder);
    EXPECT_EQ(MsgBoxHookHandle, 0);
    EXPECT_FALSE(forms::DialogAnchorHookInstalled());
    EXPECT_FALSE(ProgramEnded());
}

// Leaves everything changed: the form open with a typed value, its level
// values set, the globals changed, the hook installed, the program ended.
void leave_everything_changed() {
    ValueForm& form = ValueForm::Instance();
    form.show();
    QTest::keyClicks(form.Text1.get(), QStringLiteral("42"));
    ValueForm::Level().SetFlag = 1;
    ValueForm::Level().NumberRead = 17;
    LoadSignForm::Instance().ShowSubForm();
    ArmNo = 3;
    AxisCount = 6;
    MainPanelEnabled = -1;
    SubFormLeft = 2175;
    ReturnButton = 22;
    TeachingKeyCaption = QStringLiteral("Teach");
    InstallMsgBoxHook(&form);
    EndProgram();
}

using ConsoleReset = testing::ConsoleTest;

TEST_F(ConsoleReset, AFormLeftOpenInTheOtherTestIsAsDesigned) {
    expect_design_state(start_folder());
    leave_everything_changed();
}

TEST_F(ConsoleReset, AFormLeftOpenInTheOtherTestIsAsDesignedInEitherOrder) {
    expect_design_state(start_folder());
    leave_everything_changed();
}

TEST_F(ConsoleReset, FormLevelValuesSurviveUnloadingButNotTheReset) {
    ValueForm::Level().NumberRead = 5;
    ValueForm::Instance().Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ValueForm::Level().NumberRead, 5);
    ResetConsole();
    EXPECT_EQ(ValueForm::Level().NumberRead, 0);
}

// A form built from the whole table above.
class DesignForm : public SingleForm<DesignForm> {
  public:
    DesignForm() : SingleForm(QStringLiteral("DesignForm")) {
        BuildForm(*this, kValueDesign, kValueControls);
    }
    Control<QLineEdit> Text1{this, "Text1"};
    Control<QGroupBox> Frame1{this, "Frame1"};
    ControlArray<QRadioButton> Option1{this, "Option1"};
    Control<QCheckBox> Check1{this, "Check1"};
    Control<QListWidget> List1{this, "List1"};
    Control<QPushButton> Command1{this, "Command1"};
    Control<QPushButton> Command2{this, "Command2"};
};

using DesignTable = testing::ConsoleTest;

TEST_F(DesignTable, BuildsEveryControlByNameKindAndPlace) {
    DesignForm& form = DesignForm::Instance();
    EXPECT_EQ(form.Caption(), QStringLiteral("Value"));
    EXPECT_EQ(form.size(), QSize(320, 200));  // 4800 x 3000 twips
    EXPECT_EQ(FindControlAs<QLabel>(QStringLiteral("DesignForm.Label1"))->text(), QStringLiteral("Value"));
    EXPECT_EQ(form.Text1->geometry(), QRect(160, 13, 80, 24));
    EXPECT_TRUE(form.Text1->alignment() & Qt::AlignRight);
    // The options sit in the frame, their rectangles within it, one group.
    ASSERT_EQ(form.Option1.size(), 2u);
    EXPECT_EQ(form.Option1(1)->parentWidget(), form.Frame1.get());
    EXPECT_EQ(form.Option1(1)->geometry().topLeft(), QPoint(8, 47));
    EXPECT_EQ(form.Frame1->title(), QStringLiteral("Kind"));
    form.show();
    form.Option1(0)->setChecked(true);
    form.Option1(1)->setChecked(true);
    EXPECT_FALSE(form.Option1(0)->isChecked());
    EXPECT_FALSE(form.Check1->isEnabled());
    EXPECT_FALSE(form.List1->isVisible());
    EXPECT_EQ(form.CancelButton(), form.Command2.get());
    // The handles route the events of the controls they found.
    int clicks = 0;
    form.Command1.on().click = [&](int index) {
        EXPECT_EQ(index, -1);
        ++clicks;
    };
    QTest::mouseClick(form.Command1.get(), Qt::LeftButton);
    int cancels = 0;
    form.Command2.on().click = [&](int) { ++cancels; };
    QTest::keyClick(form.Text1.get(), Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancels, 1);
}

TEST_F(DesignTable, TheWindowStyleStatesEveryDecoration) {
    struct Case {
        uint32_t style;
        bool close, minimise, maximise;
    };
    const Case cases[] = {
        {kFixedBorder, false, false, false},
        {kControlBox | kFixedBorder, true, false, false},
        {kControlBox | kMinButton | kMaxButton, true, true, true},
        {kMinButton | kMaxButton, false, false, false},  // no control box: no buttons at all
    };
    for (const Case& c : cases) {
        Form form(QStringLiteral("StyleForm"));
        form.SetTopmost(true);
        form.SetWindowStyle(c.style);
        const Qt::WindowFlags flags = form.windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << c.style;
        EXPECT_TRUE(flags & Qt::WindowTitleHint) << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close) << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowSystemMenuHint), c.close) << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimise) << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximise) << c.style;
        EXPECT_TRUE(form.IsTopmost()) << c.style;  // kept through the style
    }
}

TEST_F(DesignTable, AFormWithoutAControlBoxIgnoresTheWindowManagersClose) {
    for (uint32_t style : {uint32_t{kFixedBorder}, uint32_t{kControlBox | kFixedBorder}}) {
        SCOPED_TRACE(style);
        auto* form = new Form(QStringLiteral("CloseForm"));
        form->SetWindowStyle(style);
        form->show();
        QApplication::processEvents();
        QPointer<Form> alive(form);
        // What the window manager's close box does.
        form->close();
        const bool has_close_box = style & kControlBox;
        EXPECT_EQ(form->IsUnloaded(), has_close_box);
        EXPECT_EQ(form->isVisible(), !has_close_box);
        form->Unload();
        EXPECT_TRUE(form->IsUnloaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

// On X11 under a window manager (openbox on a virtual X server of the test's
// own): each style reaches the window as Motif hints with functions and
// decorations, made topmost before it shows (as every opening does) and
// after (Qt then gives it a new native window).
TEST_F(DesignTable, OnX11TheWindowCarriesTheStylesHints) {
    ZR70_UNDER_WINDOW_MANAGER();
    for (uint32_t style : {uint32_t{kFixedBorder}, uint32_t{kControlBox | kFixedBorder},
                           uint32_t{kControlBox | kMinButton | kMaxButton}}) {
        SCOPED_TRACE(style);
        const forms::MotifHints designed = forms::MotifHintsFor(style & kControlBox, style & kMinButton,
                                                                style & kMaxButton, style & kFixedBorder);
        Form form(QStringLiteral("StyleForm"));
        form.SetWindowStyle(style);
        form.resize(200, 100);
        form.SetTopmost(true);
        form.show();
        for (bool topmost_after : {false, true}) {
            if (topmost_after) form.SetTopmost(false);
            QApplication::processEvents();
            forms::MotifHints shown;
            ASSERT_TRUE(forms::ReadMotifHints(&form, &shown)) << topmost_after;
            EXPECT_EQ(shown.flags, designed.flags) << topmost_after;
            EXPECT_EQ(shown.functions, designed.functions) << topmost_after;
            EXPECT_EQ(shown.decorations, designed.decorations) << topmost_after;
        }
    }
}

}  // namespace
}  // namespace zr70::console
