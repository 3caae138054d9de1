// Task 15: loads and saves the arm's parameter file on a client's request
// (class 5 codes the core answers by loading or saving "kinema%d.dat").
#pragma once

namespace zr70 {

struct ArmCore;

int param_file_task_proc(ArmCore& arm, int task_number);

}  // namespace zr70
