// The point DO dialog. Element i of a port's row is bit i, drawn right to
// left under the heads "8" to "1". The word's fourth byte is not shown and is
// written back as it was read.
#include "console/teaching/pb_set_dio_form.hpp"

#include <array>

#include "console/core/arm_routines.hpp"
#include "console/core/globals.hpp"

namespace zr70::console {
namespace {

constexpr const char* kQuestion = "Set Teaching point DO data";
constexpr int kBits = 8;
constexpr int32_t kColumnStep = 330;
constexpr int32_t kColumnLeft = 960;  // of the column headed "8"
constexpr int32_t kRowTop = 540;
constexpr int32_t kRowStep = 360;

// Mirrors the bit order so that the highest bit stands leftmost: bit 7 gets 960 + 330 * 0 = 960
// and bit 0 gets 960 + 330 * 7 = 3270.
constexpr int32_t column_left(int bit) {
    return kColumnLeft + kColumnStep * (kBits - 1 - bit);
}

using namespace design;

constexpr const char* kColumnHeads[kBits] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr const char* kPortNames[3] = {"PORT1", "PORT2", "PORT3"};
constexpr const char* kUserRows[3] = {"Check3", "Check4", "Check5"};
constexpr const char* kSystemRows[2] = {"Check1", "Check2"};
// Two frames, 8 heads, 3 user port labels with 24 boxes, 2 system port labels with 16 boxes and
// two buttons: 57 in all. The sum must change together with make_controls. Too small a count makes
// the constant evaluation fail on an index past the end, and too large a one leaves empty entries
// at the tail, which the static_assert below rejects.
constexpr std::size_t kControlCount = 2 + kBits + 3 + 3 * kBits + 2 + 2 * kBits + 2;

// Grey, fixed single border, no minimise, maximise or control box.
constexpr FormDesign kDesign{"Set DO data", 4140, 4500, kColorButtonFace, 0, kFixedBorder};

constexpr std::array<ControlDesign, kControlCount> make_controls() {
    std::array<ControlDesign, kControlCount> c{};
    std::size_t n = 0;
    c[n++] = Frame("Frame1", -1, 120, 120, 3840, 1740, "User");
    c[n++] = Frame("Frame2", -1, 120, 1980, 3840, 1380, "System", kDisabled);
    for (int bit = 0; bit < kBits; ++bit)
        c[n++] = Label("Label3", static_cast<int16_t>(bit), column_left(bit) + 60, 240, 255, 255,
                       kColumnHeads[bit])
                     .In("Frame1");
    for (int port = 0; port < 3; ++port) {
        // The user rows start at 540, 900 and 1260, which leaves room above them for the column
        // heads at 240. The system frame has no heads, so its rows start higher, at 360 and 720.
        const int32_t top = kRowTop + kRowStep * port;
        c[n++] =
            Label("Label1", static_cast<int16_t>(port), 120, top, 780, 255, kPortNames[port]).In("Frame1");
        for (int bit = 0; bit < kBits; ++bit)
            c[n++] = Check(kUserRows[port], static_cast<int16_t>(bit), column_left(bit), top, 255, 255, "")
                         .In("Frame1");
    }
    for (int port = 0; port < 2; ++port) {
        const int32_t top = 360 + kRowStep * port;
        c[n++] =
            Label("Label2", static_cast<int16_t>(port), 120, top, 780, 255, kPortNames[port]).In("Frame2");
        for (int bit = 0; bit < kBits; ++bit)
            c[n++] = Check(kSystemRows[port], static_cast<int16_t>(bit), column_left(bit), top, 255, 255, "")
                         .In("Frame2");
    }
    c[n++] = Button("Command1", -1, 480, 3600, 1260, 420, "Set");
    c[n++] = Button("Command2", -1, 2280, 3600, 1260, 420, "Cancel", kCancel);
    return c;
}
constexpr std::array<ControlDesign, kControlCount> kControls = make_controls();
// Every row was filled: the last is the Cancel button.
static_assert(kControls.back().kind == ControlKind::CommandButton && kControls.back().flags == kCancel);

}  // namespace

PBSetDIOForm::PBSetDIOForm() : SingleForm(QStringLiteral("PBSetDIOForm")) {
    BuildForm(*this, kDesign, kControls);
    dialog_.SetButtons(Command1, Command2);
    Command1.on().click = [this](int) { Set(); };
}

void PBSetDIOForm::ShowSubForm() {
    dialog_.Open([this] {
        TeachingPoint point{};
        // A failed read stops the opening before read_do_word_ or a box changes, so an empty point
        // is never offered for editing.
        if (Zr().get_pnt(ArmNo, &point) != 0) return false;
        // The whole word is kept because Set needs its top byte again, which no box stands for.
        read_do_word_ = point.do_bits;
        for (int port = 0; port < 2; ++port) Label2(port)->setEnabled(false);
        for (int bit = 0; bit < kBits; ++bit) {
            Check1(bit)->setEnabled(false);
            Check2(bit)->setEnabled(false);
        }
        // The index into this table is also the byte number within the word, so the shift below
        // works for all three ports. For port 1 and bit 2 it tests bit 8 * 1 + 2 = 10: a word of
        // 0x0400 ticks Check4(2) alone, in the column headed "3".
        const std::array<ControlArray<QCheckBox>*, 3> rows = {&Check3, &Check4, &Check5};
        for (int port = 0; port < 3; ++port)
            for (int bit = 0; bit < kBits; ++bit)
                (*rows[port])(bit)->setChecked(((point.do_bits >> (8 * port + bit)) & 1) != 0);
        return true;
    });
}

void PBSetDIOForm::Set() {
    // The question is asked only while KeyOperation is 0; with another value the word is sent at
    // once. Declining closes the dialog with nothing sent.
    if (KeyOperation == 0 && !Confirm(QLatin1String(kQuestion))) {
        Unload();
        return;
    }
    const std::array<ControlArray<QCheckBox>*, 3> rows = {&Check3, &Check4, &Check5};
    // The three user bytes start at 0, so an unticked box clears its output. The mask on the
    // fourth byte is needed because the word is signed: shifting 0x80000000 right by 24 brings in
    // copies of the sign bit, and the mask leaves 0x80.
    unsigned char bytes[4] = {0, 0, 0, static_cast<unsigned char>((read_do_word_ >> 24) & 0xFF)};
    for (int port = 0; port < 3; ++port)
        for (int bit = 0; bit < kBits; ++bit)
            if ((*rows[port])(bit)->isChecked())
                bytes[port] = static_cast<unsigned char>(bytes[port] | (1 << bit));
    // The low byte goes first: bytes[0] holds bits 0 to 7, the same order in which ShowSubForm
    // took the word apart. Ticking bits 0 and 7 of port 1 alone gives 0x81 there.
    Zr().chg_dio(ArmNo, bytes);
    Unload();
}

}  // namespace zr70::console
