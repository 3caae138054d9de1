// The core's task table: the procedure of each of the eighteen tasks.
#pragma once

#include <array>

#include "core/kernel/task_kernel.hpp"
#include "core/procedures/services/task_messages.hpp"

namespace zr70 {

// The table of the eighteen task procedures, task N at index N-1.
const std::array<ArmTaskProc, kTaskCount>& core_task_table();

}  // namespace zr70
