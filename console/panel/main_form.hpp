// The console's main panel MainForm: its controls by their designer names
// (built from its design table), its opening after start-up and its Timer1,
// which runs the status loop (status_loop.hpp) every 100 ms.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/core/forms.hpp"
#include "platform/child_process.hpp"

class QTimer;

namespace zr70::console {

// The mode text of an arm mode (zr_get_mod): the panel's padded text, 68
// blanks for a mode without one.
QString ModeText(int32_t mode);
// The redundancy text of a joint-mode code (zr_get_jou); 16 blanks for others.
QString RedundancyText(int32_t joint_mode);

// Colours of the panel.
inline constexpr uint32_t kColorGridButton = 0x00FFFF80;
inline constexpr uint32_t kColorPanelBack = 0x00C0C0C0;

// The panel's design: its window.
extern const FormDesign kMainFormDesign;

// The common dialog control CommonDialog1's title and filter, kept from one
// use to the next (the model-file items open it as the teaching-data items
// left it).
struct CommonDialogSetup {
    QString title;
    QString filter;
};

struct MainFormValues {
    CommonDialogSetup CommonDialog1;
};

class MainForm : public SingleForm<MainForm, MainFormValues> {
  public:
    MainForm();

    // Opens the panel once the arm is started.
    void ShowSubForm();
    // One run of the status loop (what Timer1 does every 100 ms).
    void Tick();

    // The status loop's state between ticks.
    int32_t IconBlinkPhase = 0;
    int32_t PreviousPlayMode = 0;
    int32_t PreviousArmMode = 0;
    int32_t PreviousErrorCode = 0;
    // The pendant's supervision (pendant_supervision.hpp): its state, the
    // pendant program's process object and its start on the monotonic clock.
    int32_t PendantState = 0;
    std::unique_ptr<platform::ChildProcess> PendantProcess;
    int64_t PendantStartTime = 0;  // ms
    // Pendants let go of while they still ran, kept until they end.
    std::vector<std::unique_ptr<platform::ChildProcess>> ReleasedPendants;

    Control<QLabel> Label11{this, "Label11"};    // banner
    Control<QLabel> Picture1{this, "Picture1"};  // communication icon
    Control<QLabel> Label13{this, "Label13"};    // mode text
    Control<QLabel> Label14{this, "Label14"};    // redundancy text
    Control<QLabel> Label32{this, "Label32"};    // number of axes
    Control<QLabel> Label33{this, "Label33"};    // simulation magnification
    Control<QFrame> Frame1{this, "Frame1"};      // frame of the button grid
    ControlArray<QPushButton> Command1{this, "Command1"};
    ControlArray<QLabel> Label31{this, "Label31"};           // servo states
    ControlArray<QLabel> Label5{this, "Label5"};             // axis names
    ControlArray<QLabel> Label2{this, "Label2"};             // current angles
    ControlArray<QLabel> Label4{this, "Label4"};             // target angles
    ControlArray<QLabel> Label10{this, "Label10"};           // tip captions
    ControlArray<QLabel> Label8{this, "Label8"};             // current tip
    ControlArray<QLabel> Label9{this, "Label9"};             // target tip
    Control<QLabel> Label16{this, "Label16"};                // active key
    Control<QLabel> Label17{this, "Label17"};                // current ID
    Control<QLabel> Label18{this, "Label18"};                // number of points of the active key
    ControlArray<QLabel> Label20{this, "Label20"};           // DI bytes
    ControlArray<QLabel> Label21{this, "Label21"};           // DO bytes
    ControlArray<QLabel> Label24{this, "Label24"};           // "System", "Extend"
    Control<QLabel> Label28{this, "Label28"};                // comment of the point being played
    Control<QLabel> Label35{this, "Label35"};                // project name
    Control<QLabel> Label30{this, "Label30"};                // error text
    ControlArray<QPushButton> Command48{this, "Command48"};  // function-key bar
    QTimer* Timer1 = nullptr;

  protected:
    // The panel's Unload and its QueryUnload for the close box (function_keys.hpp).
    void OnUnload() override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace zr70::console
