// The core library's exports as the host binds them: ini_sys and ter_sys
// twice in one process, each start a fresh core on the arm's block, and the
// exports refuse what they must while a core runs and while none does. The
// core runs in a child process, so that its real-time settings stay there.
#include <gtest/gtest.h>

#include <string>

#include "core/model/block_layout.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"
#include "simhost/core_binding.hpp"
#include "zrlib/tests/host_process.hpp"

namespace {

constexpr int kArm = 11;

TEST(CoreExports, IniSysAndTerSysTwiceInOneProcess) {
    zr70::testing::HostScope scope("cx");
    const int status = zr70::testing::run_in_child([] {
        zr70::simhost::CoreBinding core;
        std::string error;
        if (zr70::simhost::bind_core(zr70::simhost::executable_folder() + "/libmotcore.so", &core, &error) !=
            0)
            return 1;
        if (core.set_arm(16) == 0 || core.set_arm(-1) == 0) return 2;
        if (core.set_arm(kArm) != 0) return 3;
        if (core.req_int(0) == 0 || core.ter_sys() != 0) return 4;  // no core yet
        std::string name;
        if (zr70::platform::block_name(kArm, &name) != 0) return 5;
        for (int round = 0; round < 2; ++round) {
            if (core.ini_sys() != 0) return 10 + round;
            if (core.ini_sys() == 0 || core.set_arm(kArm) == 0) return 20 + round;  // one core at a time
            zr70::platform::SharedMemory view;
            if (view.open(name.c_str(), sizeof(zr70::ArmSharedBlock)) != 0) return 30 + round;
            auto* block = reinterpret_cast<zr70::ArmSharedBlock*>(view.data());
            zr70::ReplyArea& reply = block->host[0].reply;
            if (zr70::load_acquire(reply.core_version) != 3.0f) return 40 + round;
            // Each core starts from a clean block: its first request is its first completion.
            if (zr70::load_acquire(reply.done_count) != 0) return 50 + round;
            block->host[0].request.cmd_class = 0;
            block->host[0].request.cmd_code = 100;
            zr70::fetch_add_release(reply.req_count, 1);
            if (core.req_int(1) == 0 || core.req_int(0) != 0) return 60 + round;
            if (!zr70::testing::eventually([&] { return zr70::load_acquire(reply.done_count) == 1; }))
                return 70 + round;
            if (core.ter_sys() != 0) return 80 + round;
            if (zr70::load_acquire(reply.core_version) != 0.0f) return 90 + round;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
