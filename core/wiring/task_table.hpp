// The core's task table: the procedure of each of the eighteen tasks.
#pragma once

#include "core/kernel/task_kernel.hpp"

namespace zr70 {

// The table of the eighteen task procedures, task N at index N-1.
const zr70::TaskTable& core_task_table();

}  // namespace zr70
