// The digital I/O monitor: 16 system and 24 user input boxes refreshed from
// the arm every 500 ms, 16 system and 24 user output boxes that "Output"
// writes channel by channel, each a request on the sub channel.
//
// "Output" writes what the operator sees: boxes the operator has not clicked
// are first brought up to the arm's present outputs (so an output switched
// elsewhere meanwhile is not undone), and the ports that cannot be seen
// without user I/O are not written at all.
#include "console/settings/dio_form.hpp"

#include <QTimer>
#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"
#include "console/settings/dio_boxes.hpp"

namespace zr70::console {
namespace {

constexpr int32_t kSystemBoard = 0;
constexpr int32_t kUserBoard = 1;
constexpr int32_t kOutputPort = 4;  // ports 4 to 7 address the output image
constexpr int kSystemPorts = 2;
constexpr int kUserPorts = 3;
constexpr int kChannels = dio_boxes::kChannels;
constexpr int kRefreshMs = 500;

using namespace design;

constexpr int32_t kGridTop = 480;
constexpr int32_t kButtonsTop = kGridTop + dio_boxes::kGridHeight + 60;

// Fixed border, no control box.
constexpr FormDesign kDesign{
    "Digital input/output", dio_boxes::kGridWidth, kButtonsTop + 600, kNoColor, 0, kFixedBorder};

constexpr std::array<ControlDesign, 1 + dio_boxes::kRowCount + 2> make_controls() {
    std::array<ControlDesign, 1 + dio_boxes::kRowCount + 2> rows{};
    std::size_t n = 0;
    rows[n++] = Label("Label1", -1, 240, 120, 4000, 300, "Set digital input/output data");
    n = dio_boxes::Add(rows, n, kGridTop, &dio_boxes::PlainPlace, &dio_boxes::PlainPlace,
                       &dio_boxes::PlainPlace, &dio_boxes::PlainPlace);
    rows[n++] = Button("Command1", -1, dio_boxes::kGridWidth - 3240, kButtonsTop, 1380, 435, "Output");
    rows[n++] =
        Button("Command2", -1, dio_boxes::kGridWidth - 1740, kButtonsTop, 1380, 435, "Cancel", kCancel);
    return rows;
}
constexpr auto kControls = make_controls();

// The channel's bit of one image byte: true when set. The result of the read
// is returned as well.
int32_t read_bit(int32_t board, int32_t port, int32_t channel, bool& set) {
    int32_t bit = 0;
    const int32_t result = Zr().get_dio(ArmNo, board, port, channel, &bit);
    set = bit != 0;
    return result;
}

bool is_checked(const ControlArray<QCheckBox>& boxes, int index) {
    const QCheckBox* box = boxes(index);
    return box != nullptr && box->isChecked();
}

void set_checked(const ControlArray<QCheckBox>& boxes, int index, bool checked) {
    if (QCheckBox* box = boxes(index)) box->setChecked(checked);
}

}  // namespace

DIOForm::DIOForm() : SingleForm(QStringLiteral("DIOForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Output(); };
    Check2.on().click = [this](int index) { changed_system_.insert(index); };
    Check4.on().click = [this](int index) { changed_user_.insert(index); };
    // Runs from the loading of the form until its unloading.
    Timer1 = AddTimer(this, QStringLiteral("Timer1"), kRefreshMs, true, [this] { Timer1_Timer(); });
}

void DIOForm::ShowSubForm(int16_t /*Index*/) {
    dialog_.Open([this] { return ReadOpening(); }, [this] { Command1->setFocus(Qt::OtherFocusReason); });
}

bool DIOForm::ReadOpening() {
    // The boxes start unticked from the design; the opening only ticks.
    for (int i = 0; i < kChannels; ++i) {
        bool set = false;
        if (read_bit(kSystemBoard, 0, i, set) != 0) return false;
        if (set) set_checked(Check1, i, true);
        if (read_bit(kSystemBoard, kOutputPort, i, set) != 0) return false;
        if (set) set_checked(Check2, i, true);
    }
    if (UserDioPresent == 0) {
        dio_boxes::DisableAllButFirstSystemPort(*this);
        return true;
    }
    for (int i = 0; i < kChannels; ++i) {
        bool set = false;
        if (read_bit(kSystemBoard, 1, i, set) != 0) return false;
        if (set) set_checked(Check1, kChannels + i, true);
        if (read_bit(kSystemBoard, kOutputPort + 1, i, set) != 0) return false;
        if (set) set_checked(Check2, kChannels + i, true);
    }
    for (int p = 0; p < kUserPorts; ++p) {
        for (int i = 0; i < kChannels; ++i) {
            bool set = false;
            if (read_bit(kUserBoard, p, i, set) != 0) return false;
            if (set) set_checked(Check3, kChannels * p + i, true);
            if (read_bit(kUserBoard, kOutputPort + p, i, set) != 0) return false;
            if (set) set_checked(Check4, kChannels * p + i, true);
        }
    }
    return true;
}

void DIOForm::Timer1_Timer() {
    // Every input box, the disabled ones too; the library gives the bits also
    // while the arm has an error pending, so the results are not examined.
    for (int b = 0; b < kSystemPorts; ++b) {
        for (int i = 0; i < kChannels; ++i) {
            bool set = false;
            read_bit(kSystemBoard, b, i, set);
            set_checked(Check1, kChannels * b + i, set);
        }
    }
    for (int p = 0; p < kUserPorts; ++p) {
        for (int i = 0; i < kChannels; ++i) {
            bool set = false;
            read_bit(kUserBoard, p, i, set);
            set_checked(Check3, kChannels * p + i, set);
        }
    }
}

void DIOForm::Output() {
    // The ports the operator can see: the system's first, and with user I/O
    // the system's second and the three user ports.
    const bool user_io = UserDioPresent != 0;
    const int system_ports = user_io ? kSystemPorts : 1;
    const int user_ports = user_io ? kUserPorts : 0;

    // Boxes the operator left alone show the arm's outputs as they are now.
    for (int b = 0; b < system_ports; ++b) {
        for (int i = 0; i < kChannels; ++i) {
            const int element = kChannels * b + i;
            if (changed_system_.count(element) != 0) continue;
            bool set = false;
            read_bit(kSystemBoard, kOutputPort + b, i, set);
            set_checked(Check2, element, set);
        }
    }
    for (int p = 0; p < user_ports; ++p) {
        for (int i = 0; i < kChannels; ++i) {
            const int element = kChannels * p + i;
            if (changed_user_.count(element) != 0) continue;
            bool set = false;
            read_bit(kUserBoard, kOutputPort + p, i, set);
            set_checked(Check4, element, set);
        }
    }

    // One request per channel, in this order; the results show on the main panel.
    for (int b = 0; b < system_ports; ++b) {
        for (int i = 0; i < kChannels; ++i) {
            if (is_checked(Check2, kChannels * b + i)) {
                Zr().set_dio(ArmNo, kSystemBoard, b, i);
            } else {
                Zr().rst_dio(ArmNo, kSystemBoard, b, i);
            }
        }
    }
    for (int p = 0; p < user_ports; ++p) {
        for (int i = 0; i < kChannels; ++i) {
            if (is_checked(Check4, kChannels * p + i)) {
                Zr().set_dio(ArmNo, kUserBoard, p, i);
            } else {
                Zr().rst_dio(ArmNo, kUserBoard, p, i);
            }
        }
    }
    changed_system_.clear();
    changed_user_.clear();
}

void DIOForm::OnUnload() {
    if (Timer1 != nullptr) Timer1->stop();
    dialog_.Closing(0);
}

}  // namespace zr70::console
