// The main panel's wiring table. Rows name the control (button, function key
// or menu item array) and the indices they cover, and what runs there; rows
// that confirm and send carry their question and their command. A control
// that has no row here is disabled on the panel.
#include "console/panel/panel_wiring.hpp"

#include <QEvent>
#include <QWidget>
#include <array>

#include "console/areas/cube_cmt_form.hpp"
#include "console/areas/cube_del_form.hpp"
#include "console/areas/cube_effect_form.hpp"
#include "console/areas/cube_info_form.hpp"
#include "console/areas/cube_length_form.hpp"
#include "console/areas/cube_set_form.hpp"
#include "console/areas/cube_teach_form.hpp"
#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/motion/all_axis_angle_form.hpp"
#include "console/motion/all_axis_velocity_form.hpp"
#include "console/motion/axis_angle_form.hpp"
#include "console/motion/axis_velocity_form.hpp"
#include "console/motion/rmrc_all_velocity_form.hpp"
#include "console/motion/rmrc_anomaly_form.hpp"
#include "console/motion/rmrc_noa_form.hpp"
#include "console/motion/rmrc_noap_form.hpp"
#include "console/motion/rmrc_p_form.hpp"
#include "console/motion/rmrc_velocity_form.hpp"
#include "console/motion/s3_mode_form.hpp"
#include "console/motion/s3_restraint_form.hpp"
#include "console/panel/direct_key_form.hpp"
#include "console/panel/function_keys.hpp"
#include "console/panel/panel_buttons.hpp"
#include "console/panel/pendant_supervision.hpp"
#include "console/panel/popup_menus.hpp"
#include "console/panel/traxel_form.hpp"
#include "console/settings/default_angle_form.hpp"
#include "console/settings/default_dio_form.hpp"
#include "console/settings/default_pos_velocity_form.hpp"
#include "console/settings/default_tool_offset_form.hpp"
#include "console/settings/dio_form.hpp"
#include "console/settings/pb_coefficient_form.hpp"
#include "console/settings/pb_do_efficiency_form.hpp"
#include "console/settings/pb_matrix_offset_form.hpp"
#include "console/settings/pb_shift_matrix_form.hpp"
#include "console/settings/realtime_form.hpp"
#include "console/teaching/pb_del_jump_form.hpp"
#include "console/teaching/pb_jump_cmt_form.hpp"
#include "console/teaching/pb_jump_effect_form.hpp"
#include "console/teaching/pb_jump_form.hpp"
#include "console/teaching/pb_set_cmt_form.hpp"
#include "console/teaching/pb_set_dio_form.hpp"
#include "console/teaching/pb_set_form.hpp"
#include "console/teaching/pb_set_id_form.hpp"
#include "console/teaching/pb_set_key_form.hpp"
#include "console/teaching/pb_set_pattern_form.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

using T = PanelTarget;

// Commands of the rows that send one (every motion returns after the acknowledge).
int32_t home(int32_t arm) {
    // home and the wrappers below all have the shape of PanelCommand, so a row can name any of
    // them as its command and ConfirmAndSend can call it with just the arm number. The remaining
    // arguments are fixed here; a row has no way to change them.
    return Zr().exe_hom(arm, 1);
}
int32_t escape(int32_t arm) {
    return Zr().exe_esc(arm, 1);
}
int32_t safety(int32_t arm) {
    return Zr().exe_saf(arm, 1);
}
int32_t replace_point(int32_t arm) {
    return Zr().rpl_pnt(arm);
}
// The mode number is not 840 plus the menu index: JouMenu item 0 sends 841 and item 1 sends 840,
// while items 2 to 4 send 842 to 844. A change to the order of those items has to be made in the
// JouMenu rows of kWiring as well.
int32_t joint_mode_841(int32_t arm) {
    return Zr().mod_jou(arm, 841);
}
int32_t joint_mode_840(int32_t arm) {
    return Zr().mod_jou(arm, 840);
}
int32_t joint_mode_842(int32_t arm) {
    return Zr().mod_jou(arm, 842);
}
int32_t joint_mode_843(int32_t arm) {
    return Zr().mod_jou(arm, 843);
}
int32_t joint_mode_844(int32_t arm) {
    return Zr().mod_jou(arm, 844);
}
int32_t each_axis_to_point(int32_t arm) {
    return Zr().axs_pnt(arm, 1);
}
int32_t line_to_point(int32_t arm) {
    return Zr().mov_pnt(arm, 1);
}
// The second argument is the only difference between the two steps: 0 goes on to the next teaching
// point, 1 goes back to the previous one.
int32_t step_forward(int32_t arm) {
    return Zr().ply_pnt(arm, 0, 0, 1);
}
int32_t step_back(int32_t arm) {
    return Zr().ply_pnt(arm, 1, 0, 1);
}
// The four current-point moves differ only in the code given to chg_pnt, 0x7100 to 0x7103 in the
// order top, next, previous, bottom. The codes belong to this call: 0x7101 is the next point here,
// but kAddPoints in popup_menus.cpp gives the same number to add_pnt for loading PTP linear data.
int32_t current_top(int32_t arm) {
    return Zr().chg_pnt(arm, 0x7100, 0);
}
int32_t current_next(int32_t arm) {
    return Zr().chg_pnt(arm, 0x7101, 0);
}
int32_t current_previous(int32_t arm) {
    return Zr().chg_pnt(arm, 0x7102, 0);
}
int32_t current_bottom(int32_t arm) {
    return Zr().chg_pnt(arm, 0x7103, 0);
}
// The sign carries the mounting, 1 for the floor and -1 for the ceiling, so the value is not the
// ArrowMenu index, which is 0 or 1.
int32_t floor_mounted(int32_t arm) {
    return Zr().drt_ded(arm, 1);
}
int32_t ceiling_mounted(int32_t arm) {
    return Zr().drt_ded(arm, -1);
}
// The three define commands take no position, because the arm's current values become the
// position. The "Set" items 3 to 5 of the same menu open DefaultAngleForm instead.
int32_t define_home(int32_t arm) {
    return Zr().def_hom(arm);
}
int32_t define_escape(int32_t arm) {
    return Zr().def_esc(arm);
}
int32_t define_safety(int32_t arm) {
    return Zr().def_saf(arm);
}
int32_t brake(int32_t arm) {
    return Zr().stp_arm(arm, 1);
}
int32_t clear_error(int32_t arm) {
    return Zr().rst_ctl(arm);
}
int32_t pause(int32_t arm) {
    return Zr().sus_arm(arm, 1);
}
int32_t resume(int32_t arm) {
    return Zr().rsm_arm(arm, 1);
}
int32_t log_start(int32_t arm) {
    return Zr().sta_log(arm, 10, 30);
}
int32_t log_end(int32_t arm) {
    return Zr().end_log(arm);
}

// "Direct Teaching" opens the keyboard form of the direct-teaching dialog.
void DirectTeachingButton(const WiringRow& /*row*/, const PanelEvent& /*event*/) {
    // The 1 is an index of the form's own. OpenDialog would pass 30, the button's index, so this
    // button has its own action.
    DirectKeyForm::Instance().ShowSubForm(1);
}

// A row holds target, first index, last index, action, then question and command where the action
// uses them. Both ends of a range count: the Command1 row 7 to 10 serves four buttons, and
// OpenDialog passes 8 to the form for button 8. Ranges of one target must not overlap, because
// FindWiring returns the first match and the later row would not run. Menu indices must agree with
// the item tables in popup_menus.cpp; the gaps at ModeMenu 5 and 12 are a submenu entry and a
// separator there.
const WiringRow kWiring[] = {
    // The panel's buttons.
    {T::Command1, 0, 0, &ServoButton},
    {T::Command1, 1, 1, &AxisSelectButton},
    {T::Command1, 2, 2, &ConfirmAndSend, "Move to Home position", &home},
    {T::Command1, 3, 3, &ConfirmAndSend, "Move to Escape position", &escape},
    {T::Command1, 4, 4, &ConfirmAndSend, "Move to Safety position", &safety},
    {T::Command1, 5, 5, &AxisSelectButton},
    {T::Command1, 6, 6, &MenuButton},
    {T::Command1, 7, 10, &OpenDialog<RMRCAnomalyForm>},
    {T::Command1, 11, 16, &MenuButton},
    {T::Command1, 17, 17, &ModeButton},
    {T::Command1, 18, 18, &OffsetButton},
    {T::Command1, 19, 21, &MenuButton},
    {T::Command1, 22, 22, &AddButton},
    {T::Command1, 23, 23, &MenuButton},
    {T::Command1, 24, 24, &ConfirmAndSend, "Replace current point data with each axis value", &replace_point},
    {T::Command1, 25, 25, &OpenDialogWithoutIndex<RealtimeForm>},
    {T::Command1, 26, 26, &OpenDialog<DIOForm>},
    {T::Command1, 27, 29, &MenuButton},
    {T::Command1, 30, 30, &DirectTeachingButton},
    {T::Command1, 31, 31, &MenuButton},
    {T::Command1, 32, 32, &PlayModeButton, "Set to Play mode"},
    {T::Command1, 33, 33, &PendantButton},
    {T::Command1, 34, 34, &PlayModeButton, "Set to Teaching mode"},
    {T::Command1, 35, 35, &PlayModeButton, "Designating Teaching mode velocity as Low"},
    {T::Command1, 36, 36, &PlayModeButton, "Designating Teaching mode velocity as Mid"},
    {T::Command1, 37, 37, &PlayModeButton, "Designating Teaching mode velocity as High"},

    // The function keys F1 to F12.
    {T::Command48, 0, 0, &SendWithoutQuestion, nullptr, &brake},
    {T::Command48, 1, 1, &SendWithoutQuestion, nullptr, &clear_error},
    {T::Command48, 2, 2, &SendWithoutQuestion, nullptr, &pause},
    {T::Command48, 3, 3, &SendWithoutQuestion, nullptr, &resume},
    {T::Command48, 4, 4, &SendWithoutQuestion, nullptr, &log_start},
    {T::Command48, 5, 5, &SendWithoutQuestion, nullptr, &log_end},
    {T::Command48, 6, 7, &JogPausedMenuKey},
    {T::Command48, 8, 8, &ServoAllKey, "This will activate all axes into Servo ON."},
    {T::Command48, 9, 9, &OffsetKey},
    {T::Command48, 10, 10, &CommunicationRestartKey, "Restart the communication with the servo driver."},
    {T::Command48, 11, 11, &ShutDownKey, "Terminating robot control"},

    // The pop-up menus' items.
    {T::ServoMenu, 0, 7, &ServoOnItem},
    {T::AxisMenu, 0, 6, &OpenDialog<AxisAngleForm>},
    {T::AxisMenu, 7, 7, &OpenDialog<AllAxisAngleForm>},
    {T::SpeedAxisMenu, 0, 6, &OpenDialog<AxisVelocityForm>},
    {T::SpeedAxisMenu, 7, 7, &OpenDialog<AllAxisVelocityForm>},
    {T::JouMoveMenu, 0, 0, &OpenDialog<S3RestraintForm>},
    {T::JouMoveMenu, 1, 2, &OpenDialog<S3ModeForm>},
    {T::JouMoveMenu, 3, 3, &RedundantResetItem},
    {T::ABSmenu, 0, 0, &OpenDialog<RMRCPForm>},
    {T::ABSmenu, 1, 1, &OpenDialog<RMRCNOAForm>},
    {T::ABSmenu, 2, 2, &OpenDialog<RMRCNOAPForm>},
    {T::SpeedRMRCmenu, 0, 1, &OpenDialog<RMRCVelocityForm>},
    {T::SpeedRMRCmenu, 2, 2, &OpenDialog<RMRCAllVelocityForm>},
    {T::SpeedRMRCmenu, 3, 4, &OpenDialog<RMRCVelocityForm>},
    {T::SpeedRMRCmenu, 5, 5, &OpenDialog<RMRCAllVelocityForm>},
    {T::JouMenu, 0, 0, &ConfirmAndSend, "Set to Tip position/orientation restricting control",
     &joint_mode_841},
    {T::JouMenu, 1, 1, &ConfirmAndSend, "Set to all axis control", &joint_mode_840},
    {T::JouMenu, 2, 2, &ConfirmAndSend, "Set to S3 axis restricting control", &joint_mode_842},
    {T::JouMenu, 3, 3, &ConfirmAndSend, "Set to S3 axis interpolation control", &joint_mode_843},
    {T::JouMenu, 4, 4, &ConfirmAndSend, "Set to S3 axis fixed control", &joint_mode_844},
    {T::CurrentMenu, 0, 0, &ConfirmAndSend, "Moving to current point with each axis control",
     &each_axis_to_point},
    {T::CurrentMenu, 1, 1, &ConfirmAndSend, "Moving to current point with RMRC control", &line_to_point},
    {T::PlaybackMenu, 0, 0, &ConfirmAndSend, "Move to the next Teaching point.", &step_forward},
    {T::PlaybackMenu, 1, 1, &ConfirmAndSend, "Back to the previous Teaching point", &step_back},
    {T::PlaybackMenu, 2, 3, &OpenDialog<PBJumpEffectForm>},
    {T::PBModeMenu, 0, 0, &OpenDialogWithoutIndex<PBCoefficientForm>},
    {T::PBModeMenu, 1, 1, &OpenDialogVariant<PBDOEfficiencyForm, 0>},
    {T::PBModeMenu, 2, 2, &OpenDialogVariant<PBDOEfficiencyForm, 1>},
    {T::PBModeMenu, 3, 3, &OpenDialogVariant<PBJumpEffectForm, 0>},
    {T::ModeMenu, 0, 3, &OpenDialog<PBSetForm>},
    {T::ModeMenu, 4, 4, &OpenDialogWithoutIndex<PBSetPatternForm>},
    {T::ModeMenu, 9, 9, &OpenDialogWithoutIndex<PBSetDIOForm>},
    {T::ModeMenu, 10, 10, &OpenDialog<PBSetForm>},
    {T::ModeMenu, 11, 11, &OpenDialogWithoutIndex<PBSetCmtForm>},
    {T::ModeMenu, 13, 13, &ProjectNameItem},
    {T::ModeMenu, 14, 14, &OpenDialog<PBSetForm>},
    {T::ModeSubMenu, 7, 7, &OpenDialog<PBSetForm>},
    {T::ModeSubMenu, 8, 8, &OpenDialogWithoutIndex<PBJumpForm>},
    {T::AxisConvertMenu, 0, 0, &OpenDialog<PBMatrixOffsetForm>},
    {T::AxisConvertMenu, 1, 1, &OpenDialog<PBShiftMatrixForm>},
    {T::FileMenu, 0, 5, &FileItem},
    {T::EdgeMenu, 0, 5, &OffsetItem},
    {T::CurrentMoveMenu, 0, 0, &ConfirmAndSend, "Change the current point to the top of Teaching point",
     &current_top},
    {T::CurrentMoveMenu, 1, 1, &ConfirmAndSend, "Change the current point to the next point", &current_next},
    {T::CurrentMoveMenu, 2, 2, &ConfirmAndSend, "Change the current point to the previous point",
     &current_previous},
    {T::CurrentMoveMenu, 3, 3, &ConfirmAndSend, "Change the current point to the last point",
     &current_bottom},
    {T::CurrentMoveMenu, 4, 4, &OpenDialogWithoutIndex<PBSetIDForm>},
    {T::CurrentMoveMenu, 5, 5, &OpenDialogWithoutIndex<PBJumpCmtForm>},
    {T::CurrentMoveMenu, 7, 7, &OpenDialogWithoutIndex<PBSetKeyForm>},
    {T::AddMenu, 0, 17, &AddPointItem},
    {T::AddMenu, 19, 19, &AddKeyItem},
    {T::DelMenu, 0, 2, &DeleteItem},
    {T::DelMenu, 4, 4, &OpenDialogWithoutIndex<PBDelJumpForm>},
    {T::InterfereSubMenu, 0, 0, &OpenDialogWithoutIndex<CubeSetForm>},
    {T::InterfereSubMenu, 1, 1, &OpenDialogWithoutIndex<CubeTeachForm>},
    {T::InterfereSubMenu, 2, 2, &OpenDialogWithoutIndex<CubeLengthForm>},
    {T::InterfereMenu, 1, 1, &OpenDialogWithoutIndex<CubeEffectForm>},
    {T::InterfereMenu, 2, 2, &OpenDialogWithoutIndex<CubeDelForm>},
    {T::InterfereMenu, 3, 3, &OpenDialogWithoutIndex<CubeCmtForm>},
    {T::InterfereMenu, 4, 4, &OpenDialogWithoutIndex<CubeInfoForm>},
    {T::ArrowMenu, 0, 0, &ConfirmAndSend, "Designating arm direction as floor mounted", &floor_mounted},
    {T::ArrowMenu, 1, 1, &ConfirmAndSend, "Designating arm direction as suspending from ceiling",
     &ceiling_mounted},
    {T::DefaultMenu, 0, 0, &ConfirmAndSend, "Set current value as Home position", &define_home},
    {T::DefaultMenu, 1, 1, &ConfirmAndSend, "Set current value as Escape position", &define_escape},
    {T::DefaultMenu, 2, 2, &ConfirmAndSend, "Set current value as Safety position", &define_safety},
    {T::DefaultMenu, 3, 6, &OpenDialog<DefaultAngleForm>},
    {T::DefaultMenu, 7, 8, &OpenDialog<DefaultPosVelocityForm>},
    {T::DefaultMenu, 9, 9, &OpenDialog<DefaultToolOffsetForm>},
    {T::DefaultMenu, 10, 10, &OpenDialogWithoutIndex<DefaultDIOForm>},
    {T::RobotFileMenu, 0, 0, &OpenDialog<TRAXELForm>},
    {T::RobotFileMenu, 1, 3, &RobotFileItem},
};

// The order is that of PanelTarget, since TargetName uses the enumerator's value as the position.
// BuildPopupMenus puts these texts into object names such as MainForm.ServoMenu(3), so a changed
// spelling also changes the names of the items.
constexpr std::array<const char*, 25> kTargetNames = {
    "Command1",        "Command48",        "ServoMenu",       "AxisMenu",    "SpeedAxisMenu",
    "JouMoveMenu",     "ABSmenu",          "SpeedRMRCmenu",   "JouMenu",     "CurrentMenu",
    "PlaybackMenu",    "PBModeMenu",       "ModeMenu",        "ModeSubMenu", "EdgeMenu",
    "AxisConvertMenu", "FileMenu",         "CurrentMoveMenu", "AddMenu",     "DelMenu",
    "InterfereMenu",   "InterfereSubMenu", "ArrowMenu",       "DefaultMenu", "RobotFileMenu",
};
// Stops the build when an enumerator is inserted before RobotFileMenu while the array keeps its
// size. Only the count is compared: two swapped names still pass, and an enumerator added after
// RobotFileMenu needs this line changed.
static_assert(kTargetNames.size() == static_cast<std::size_t>(PanelTarget::RobotFileMenu) + 1);

}  // namespace

const char* TargetName(PanelTarget target) {
    return kTargetNames[static_cast<std::size_t>(target)];
}

// The span views the static table itself, so the span and the pointers from FindWiring stay valid
// while the program runs.
std::span<const WiringRow> PanelWiring() {
    return kWiring;
}

// Searches from the top of the table; an index outside the target's ranges gives nullptr. AddMenu
// 17 falls in the row 0 to 17, 18 has no row, and 19 has a row of its own. IsWired rests on this
// search too, so the same rows decide whether a menu item is enabled and what it runs.
const WiringRow* FindWiring(PanelTarget target, int16_t index) {
    for (const WiringRow& row : kWiring) {
        if (row.target == target && index >= row.first && index <= row.last) return &row;
    }
    return nullptr;
}

// The result tells whether a row exists, not whether its action succeeded: a question answered
// with Cancel still gives true.
bool RunWiring(PanelTarget target, const PanelEvent& event) {
    const WiringRow* row = FindWiring(target, event.index);
    if (row == nullptr) return false;
    // The row goes along so that a shared action can read its question and command from it. The
    // event carries the index that was hit within the row's range.
    row->action(*row, event);
    return true;
}

namespace {

// Turns its widget off again each time something turns it on.
class DisabledHold : public QObject {
  public:
    // The widget becomes the QObject parent, so Qt deletes the filter together with the widget and
    // HoldDisabled need not keep a pointer to it.
    explicit DisabledHold(QWidget* widget) : QObject(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            // setEnabled(false) raises another EnabledChange and so comes back into this filter.
            // The isEnabled test ends the recursion: the second time the widget is already off and
            // nothing more is done.
            if (widget->isEnabled()) widget->setEnabled(false);
        }
        // False lets the event go on to the widget, which still has to react to the change, for
        // example by repainting.
        return false;
    }
};

}  // namespace

// The filter is installed before the widget is turned off, so the hold already applies when this
// returns. Nothing here removes the filter again: the hold lasts as long as the widget. A null
// widget is ignored.
void HoldDisabled(QWidget* widget) {
    if (widget == nullptr) return;
    widget->installEventFilter(new DisabledHold(widget));
    widget->setEnabled(false);
}

// Only OK leads to the command; after Cancel nothing is sent. ArmNo is read once the box has
// closed, so the command goes to the arm number that holds at that moment, not the one from when
// the question appeared.
void ConfirmAndSend(const WiringRow& row, const PanelEvent& /*event*/) {
    // A row that lacks either part is passed over without a box, so the operator is not asked a
    // question that would send nothing.
    if (row.question == nullptr || row.command == nullptr) return;
    if (forms::ShowMessageBox(QString::fromUtf8(row.question), QStringLiteral("Confirm"),
                              forms::MsgIcon::Question, forms::MsgButtons::OkCancel) != forms::MsgResult::Ok)
        return;
    row.command(ArmNo);
}

}  // namespace zr70::console
