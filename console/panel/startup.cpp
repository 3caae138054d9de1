// The console's start-up and the end of the program.
#include "console/panel/startup.hpp"

#include "console/core/arm_routines.hpp"
#include "console/core/error_log.hpp"
#include "console/core/globals.hpp"
#include "console/panel/arm_choice_form.hpp"
#include "console/panel/main_form.hpp"
#include "console/panel/sim_magnify_form.hpp"
#include "qtclient/message_box.hpp"

namespace zr70::console {
namespace {

void show_error(const QString& text) {
    // The start-up's boxes carry the title with its leading blank.
    forms::ShowMessageBox(text, QStringLiteral(" Error"), forms::MsgIcon::Critical, forms::MsgButtons::Ok);
}

// The log line and, for results from -999 up (and positive ones), the box of
// a failed start routine.
void report_start_failure(ErrorLogWriter& log, int32_t r, const QString& routine, const QString& word) {
    log.WriteLine(QString::number(r) + QLatin1Char(' ') + routine + QLatin1Char(' ') + word);
    if (r >= -999) show_error(QString::number(r) + QLatin1Char(' ') + routine + QLatin1Char(' ') + word);
}

void log_start_line(ErrorLogWriter& log, int32_t arm) {
    int32_t c = 0;
    Zr().get_com(arm, &c);
    if (c == 1) log.WriteLine(QStringLiteral("Start actual machine mode"));
    if (c == 2) log.WriteLine(QStringLiteral("Start simulation mode"));
}

}  // namespace

void Main() {
    ResumeProgram();
    InitStartupGlobals();
    if (Zr().ini_sys() != 0) show_error(QStringLiteral("WINrt initialize error"));
    const int16_t chosen = ArmChoiceForm::Instance().ShowSubForm();
    if (ProgramEnded()) return;
    if (chosen == 1) {
        MainForm::Instance().ShowSubForm();
    } else {
        EndProgram();
    }
}

int32_t StartArmControl(int32_t arm, bool simulation) {
    RunErrorLogHousekeeping(StartFolder);
    // A log that cannot be opened loses the start-up's lines; the start goes on.
    ErrorLogWriter log;
    log.Open(StartFolder);

    ArmNo = arm;
    const int32_t opened = Zr().opn_arm(ArmNo);
    if (opened < 0) {
        // Without a mapped block nothing below can work: the operator chooses again.
        log.WriteLine(QString::number(opened) + QStringLiteral(" zr_opn_arm error"));
        log.Close();
        show_error(QString::number(opened) + QStringLiteral(" zr_opn_arm Error"));
        return opened;
    }

    if (!simulation) {
        const int32_t r = Zr().sta_arm(ArmNo);
        if (r != 0) report_start_failure(log, r, QStringLiteral("zr_sta_arm"), QStringLiteral("error"));
        log_start_line(log, ArmNo);
        SimulationStarted = 0;
    } else {
        int32_t c = 0;
        Zr().get_com(ArmNo, &c);
        if (c == 0) {
            SimMagnifyForm::Instance().ShowSubForm(0);
            if (ProgramEnded()) return kStartEnded;
        }
        const int32_t r = Zr().sta_sim(ArmNo);
        if (r != 0) report_start_failure(log, r, QStringLiteral("zr_sta_sim"), QStringLiteral("Error"));
        log_start_line(log, ArmNo);
        SimulationStarted = 1;
    }
    log.Close();

    // A record the library could not fill stays zero: 7 axes and no extended I/O remain.
    ArmStatus status{};
    Zr().get_sts(ArmNo, &status);
    MainForm& panel = MainForm::Instance();
    const int32_t axes = status.axis_count;
    if (axes == 6) {
        AxisCount = 6;
        panel.Label32->setText(QStringLiteral("6 axis"));
    } else if (axes == 7) {
        AxisCount = 7;
        panel.Label32->setText(QStringLiteral("7 axis"));
    }
    UserDioPresent = status.arm_status != 0 ? 1 : 0;

    int32_t magnification = 0;
    Zr().get_sim(ArmNo, &magnification);
    panel.Label33->setText(QString::number(magnification));
    return 0;
}

}  // namespace zr70::console
