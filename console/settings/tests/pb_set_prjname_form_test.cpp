// The project name dialog against the real library, host and core: its two
// variants, the 128-byte name field, Enter and Set, a save that cannot write
// its folder, and Cancel.
#include "console/settings/pb_set_prjname_form.hpp"

#include <QKeyEvent>
#include <QTest>

#include "console/panel/tests/live_panel.hpp"

namespace zr70::console {
namespace {

using forms::MsgIcon;
using forms::MsgResult;
using forms::ScriptedResponder;

// Gives the tests their own way to read the stored name: straight from the arm through the
// library, not through the dialog or the panel. A test can so tell what reached the arm from what
// is merely displayed.
class ProjectNameDialog : public testing::LivePanel {
  protected:
    QString ArmProjectName() {
        // 128 bytes of name and one zero byte, so the conversion below finds an end even when the
        // name fills the whole field.
        char name[129] = {};
        zr_get_prj(ArmNo, name);
        return QString::fromLatin1(name);
    }
    // Types text one character at a time, as key presses with their text.
    static void Type(QWidget* box, const QString& text) {
        // QTest::keyClicks reduces a character to Latin-1, which has no あ. An event that carries
        // the character as its text, with no key code, works for both kinds.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
    }
    // The Mode menu's "Set    Project name".
    PBSetPrjnameForm* OpenFromMenu() {
        // The choice has to be scripted before the click, because the click is what brings up the
        // menu.
        ScriptedMenuChooser menus;
        menus.Pick(QStringLiteral("ModeMenu(13)"));
        panel_->Command1(17)->click();
        return PBSetPrjnameForm::Loaded();
    }
};

TEST_F(ProjectNameDialog, SetStoresTheTypedNameAndShowsItOnThePanel) {
    // The two blanks at the end are there to be cut when the dialog loads the name.
    ASSERT_EQ(zr_set_prj(ArmNo, "line one  "), 0);
    PBSetPrjnameForm* form = OpenFromMenu();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Set project name"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Please set the project name (up to 128 bytes)"));
    EXPECT_EQ(form->Command1(0)->text(), QStringLiteral("Set"));
    EXPECT_EQ(form->Command1(1)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("line one"));  // trailing blanks removed
    EXPECT_EQ(form->focusWidget(), form->Text1.get());
    // The panel's buttons stay locked while the dialog is open; the same button is checked again
    // after Set.
    EXPECT_FALSE(panel_->Command1(0)->isEnabled());

    // Select the loaded name so that the typed text replaces it and is not added to it.
    form->Text1->selectAll();
    QTest::keyClicks(form->Text1.get(), QStringLiteral("Cell B  "));
    QTest::keyClick(form->Text1.get(), Qt::Key_Return);  // no line break: on to Set
    EXPECT_EQ(form->Text1->text(), QStringLiteral("Cell B  "));
    ASSERT_EQ(form->focusWidget(), form->Command1(0));
    ScriptedResponder boxes;
    QTest::keyClick(form->Command1(0), Qt::Key_Return);
    EXPECT_TRUE(boxes.boxes().empty());                       // sent without a question
    // Blanks are cut when a name is loaded, not when it is sent, so the two typed at the end
    // arrive.
    EXPECT_EQ(ArmProjectName(), QStringLiteral("Cell B  "));  // sent as typed
    EXPECT_EQ(panel_->Label35->text(), QStringLiteral("Cell B  "));
    EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
    EXPECT_TRUE(panel_->Command1(0)->isEnabled());
    EXPECT_EQ(ReturnButton, 17);

    // An empty box stores an empty name; Cancel and Esc send nothing.
    form = OpenFromMenu();
    ASSERT_NE(form, nullptr);
    form->Text1->clear();
    form->Command1(0)->click();
    EXPECT_EQ(ArmProjectName(), QString());
    EXPECT_EQ(panel_->Label35->text(), QString());
    // Written straight to the arm, so the panel's label still shows the empty name of the last
    // Set. A dialog that sent "dropped" would change "kept", and one that refreshed the panel
    // would change the label.
    ASSERT_EQ(zr_set_prj(ArmNo, "kept"), 0);
    for (bool by_esc : {false, true}) {
        form = OpenFromMenu();
        ASSERT_NE(form, nullptr);
        form->Text1->setText(QStringLiteral("dropped"));
        if (by_esc) {
            QTest::keyClick(form->Text1.get(), Qt::Key_Escape);
        } else {
            form->Command1(1)->click();
        }
        EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
        EXPECT_EQ(ArmProjectName(), QStringLiteral("kept"));
        EXPECT_EQ(panel_->Label35->text(), QString());
    }
}

TEST_F(ProjectNameDialog, TheNameFieldHoldsAtMost128BytesOfTyping) {
    PBSetPrjnameForm* form = OpenFromMenu();
    ASSERT_NE(form, nullptr);
    // The limit counts bytes, not characters, and あ takes two. After 127 letters it would make 129
    // and is refused with a beep; after 126 it makes 128 and fits. In the last case the two
    // selected letters go first: 128 - 2 + 2 = 128.
    const struct {
        QString start;
        int selected;  // characters selected at the end before typing
        QString typed;
        QString result;
        int beeps;
    } cases[] = {
        {QString(127, QLatin1Char('a')), 0, QStringLiteral("b"),
         QString(127, QLatin1Char('a')) + QLatin1Char('b'), 0},
        {QString(128, QLatin1Char('a')), 0, QStringLiteral("c"), QString(128, QLatin1Char('a')), 1},
        {QString(127, QLatin1Char('a')), 0, QStringLiteral("あ"), QString(127, QLatin1Char('a')), 1},
        {QString(126, QLatin1Char('a')), 0, QStringLiteral("あ"),
         QString(126, QLatin1Char('a')) + QStringLiteral("あ"), 0},
        {QString(128, QLatin1Char('a')), 2, QStringLiteral("あ"),
         QString(126, QLatin1Char('a')) + QStringLiteral("あ"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.size());
        // Setting the text directly sends no key presses, so the field starts at the wanted length
        // without any beeps.
        form->Text1->setText(c.start);
        form->Text1->setSelection(c.start.size() - c.selected, c.selected);
        // The beep counter runs on from case to case, so the difference is what counts.
        const int32_t beeps = BeepCount();
        Type(form->Text1.get(), c.typed);
        EXPECT_EQ(form->Text1->text(), c.result);
        EXPECT_EQ(BeepCount() - beeps, c.beeps);
    }
    // Backspace always passes.
    form->Text1->setText(QString(128, QLatin1Char('a')));
    form->Text1->end(false);
    QTest::keyClick(form->Text1.get(), Qt::Key_Backspace);
    EXPECT_EQ(form->Text1->text().size(), 127);
}

TEST_F(ProjectNameDialog, ASaveThatCannotWriteItsFolderFailsAndEmptiesTheName) {
    // A file where the folder should be: "project.csv" cannot be made inside it.
    const QString not_a_folder = QDir(run_dir_).filePath(QStringLiteral("plain.txt"));
    {
        // Creates an empty plain file; leaving the block closes it before the dialog is given its
        // path.
        QFile f(not_a_folder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(zr_set_prj(ArmNo, "before"), 0);
    // This variant is opened directly with a path as its folder, where the other tests go through
    // the panel's menu.
    PBSetPrjnameForm::Instance().ShowSubForm(20, not_a_folder);
    PBSetPrjnameForm* form = PBSetPrjnameForm::Loaded();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Text1->text(), QStringLiteral("before"));
    form->Text1->setText(QStringLiteral("lost"));
    ScriptedResponder boxes;
    form->Command1(0)->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Project save failure"));
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Critical);
    // After the failed save neither the old name "before" nor the typed "lost" is left: the arm
    // and the panel both hold an empty name, and the dialog is closed all the same.
    EXPECT_EQ(ArmProjectName(), QString());
    EXPECT_EQ(panel_->Label35->text(), QString());
    EXPECT_EQ(PBSetPrjnameForm::Loaded(), nullptr);
}

}  // namespace
}  // namespace zr70::console
