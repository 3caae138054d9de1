// Form1, the demonstration client's one window: the joint angles, the tip
// position and the tip pose in text fields, and the buttons "start" and "end".
#pragma once

#include <QWidget>
#include <array>

#include "sample/democlient/arm_routines.hpp"
#include "sample/democlient/demo_script.hpp"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr70::demo {

class Form1 : public QWidget, public DemoDisplay {
    Q_OBJECT

  public:
    // The routines are resolved through resolver (the arm library by default).
    explicit Form1(ExportResolver resolver = ResolveFromArmLibrary, QWidget* parent = nullptr);

    // The script behind "start": runs it once (not while it already runs).
    ScriptEnd RunScript();
    DemoScript& script() { return script_; }

    void ShowJointAngles(const std::array<float, 7>& angles_rad) override;
    void ShowTipPosition(const std::array<float, 3>& xyz_mm) override;
    void ShowTipPose(const std::array<float, 12>& pose) override;

    // The controls, by their designer names.
    QGroupBox* Frame1() const { return frame1_; }
    QGroupBox* Frame2() const { return frame2_; }
    QGroupBox* Frame3() const { return frame3_; }
    QLabel* Label7(int i) const { return label7_.at(i); }
    QLineEdit* Text1(int i) const { return text1_.at(i); }
    QLabel* Label3(int i) const { return label3_.at(i); }
    QLabel* Label5(int i) const { return label5_.at(i); }
    QLineEdit* Text2(int i) const { return text2_.at(i); }
    QLabel* Label4(int i) const { return label4_.at(i); }
    QLabel* Label6(int i) const { return label6_.at(i); }
    QLineEdit* Text3(int i) const { return text3_.at(i); }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }

  private:
    void Command1Click();
    void Command2Click();

    RoutineBinding routines_;
    DemoScript script_;
    bool running_ = false;

    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    std::array<QLabel*, 7> label7_{};
    std::array<QLineEdit*, 7> text1_{};
    std::array<QLabel*, 7> label3_{};
    std::array<QLabel*, 3> label5_{};
    std::array<QLineEdit*, 3> text2_{};
    std::array<QLabel*, 3> label4_{};
    std::array<QLabel*, 7> label6_{};
    std::array<QLineEdit*, 12> text3_{};
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace zr70::demo
