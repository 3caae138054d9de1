// The library's link to an arm: the arm mutexes, finding or starting the arm's
// simulator host, the process's view of each opened arm's block, and the copy
// primitives over that view.
#include "zrlib/link.hpp"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/errors.hpp"
#include "platform/names.hpp"
#include "platform/process.hpp"
#include "platform/trusted_file.hpp"
#include "simhost/start_token.hpp"
#include "zrlib/link_state.hpp"
#include "zrlib/zrlib.h"

namespace zrlib {

namespace {

namespace platform = zr70::platform;

constexpr int kHostReadyTimeoutMs = 5000;
constexpr int kVersionPollMs = 100;
constexpr int kVersionPolls = 100;  // 10 s
constexpr int kSettleMs = 300;
constexpr float kCoreVersion = 3.0f;
constexpr int32_t kBlockSize = static_cast<int32_t>(sizeof(zr70::ArmSharedBlock));
static_assert(sizeof(zr70::ArmSharedBlock) == platform::kArmBlockSize);

struct ArmEntry {
    std::mutex guard;
    std::shared_ptr<ArmView> view;
    std::shared_ptr<platform::NamedMutex> mutex;
};

// Never destroyed: a client thread may still be in a call while the process
// runs its exit handlers.
std::array<ArmEntry, kArmCount>& entries() {
    static auto* table = new std::array<ArmEntry, kArmCount>();
    return *table;
}

ArmEntry& entry(int32_t arm) {
    return entries()[static_cast<size_t>(arm)];
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The folder of this library (for the simhost that lies beside it), or "" when it is unknown.
std::string library_folder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&library_folder), &info) == 0 || info.dli_fname == nullptr)
        return "";
    const std::string file(info.dli_fname);
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : file.substr(0, slash);
}

void refuse_host_file(int32_t arm, const std::string& path, const char* why) {
    std::fprintf(stderr, "error: ARM%d simulator not started: \"%s\" %s.\n", arm, path.c_str(), why);
}

enum class HostLook { kAbsent, kRefused, kTaken };

// Looks for the host in the folder open on folder (named folder_name in messages). A program is
// taken, and the core beside it accepted, only when each is a regular file, opened without
// following a link, that this process's user or root owns and no group or other user may write:
// another local user cannot plant one that would run with the client's rights. kAbsent when the
// folder holds no "simhost" that this user may run (the next folder is looked at), kRefused (with
// its message) when what it holds cannot be trusted, kTaken with the program's descriptor.
HostLook look_for_host(int32_t arm, int folder, const std::string& folder_name,
                       platform::FileDescriptor* program) {
    platform::FileDescriptor found = platform::open_in_place(folder, "simhost");
    struct stat st {};
    if (!found.valid() || fstat(found.get(), &st) != 0) return HostLook::kAbsent;
    if (S_ISREG(st.st_mode) && !platform::may_execute(found.get())) return HostLook::kAbsent;
    if (const char* why = platform::untrusted_file(st)) {
        refuse_host_file(arm, folder_name + "/simhost", why);
        return HostLook::kRefused;
    }
    // The host loads the core from its own folder and checks it again as it opens it; this look
    // refuses a start that could only fail.
    const platform::FileDescriptor core = platform::open_in_place(folder, "libmotcore.so");
    const char* why = core.valid() ? platform::untrusted_file(core.get()) : "cannot be opened";
    if (why != nullptr) {
        refuse_host_file(arm, folder_name + "/libmotcore.so", why);
        return HostLook::kRefused;
    }
    *program = std::move(found);
    return HostLook::kTaken;
}

// Opens the host program: "./simhost" when the current folder holds one and no one but its owner
// (this user or root) may write the folder, else the one beside the library (a build's folder),
// else the one in the installed package's folder. False when there is none to trust.
bool open_host_program(int32_t arm, platform::FileDescriptor* program, std::string* name) {
    {
        // A folder that others may write (one such as /tmp) is passed over: a program there may
        // be anyone's, and its name may be swapped at any time.
        const platform::FileDescriptor here = platform::open_folder(".");
        if (here.valid() && platform::untrusted_folder(here.get()) == nullptr) {
            const HostLook look = look_for_host(arm, here.get(), ".", program);
            if (look != HostLook::kAbsent) {
                *name = "./simhost";
                return look == HostLook::kTaken;
            }
        }
    }
    const std::string beside = library_folder();
    if (beside.empty()) return false;
    for (const std::string& folder : {beside, beside + "/" ZRLIB_HOST_FOLDER}) {
        const platform::FileDescriptor dir = platform::open_folder(folder);
        if (!dir.valid()) continue;
        const HostLook look = look_for_host(arm, dir.get(), folder, program);
        if (look != HostLook::kAbsent) {
            *name = folder + "/simhost";
            return look == HostLook::kTaken;
        }
    }
    return false;
}

// Finds the arm's host or starts one: 0, -89 or -90.
int32_t find_or_start_host(int32_t arm) {
    if (host_alive(arm)) return kOk;
    platform::FileDescriptor program;
    std::string name;
    if (!open_host_program(arm, &program, &name)) return kErrHostMissing;
    pid_t pid = -1;
    // The program runs from its descriptor: the file checked above, whatever its name names now.
    const int rc = platform::start_process_fd(
        program.get(), name, {zr70::kSimhostStartToken, std::to_string(arm)}, kHostReadyTimeoutMs, &pid);
    if (rc == platform::kErrTimeout) {
        // A host that never became ready would keep the arm's channel bound with no core
        // behind it: the one this call started is ended by its pid.
        if (pid > 0) kill(pid, SIGKILL);
        // A fixed known code: its text comes from the C library's constant table.
        std::fprintf(stderr, "error: ARM%d simulator: %s\n", arm,
                     std::strerror(ETIMEDOUT));  // NOLINT(concurrency-mt-unsafe)
        return kErrHostNotIdle;
    }
    // Ready, or ended because another client's host for the arm won the race
    // (it binds the channel before anything else), or not started at all.
    return host_alive(arm) ? kOk : kErrHostMissing;
}

bool in_block(int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset <= kBlockSize && length <= kBlockSize - offset;
}

// One 4-byte word: whole-word atomic where aligned, so that a counter is never
// read half-written.
void copy_word(void* dst, const void* src) {
    const auto d = reinterpret_cast<uintptr_t>(dst);
    const auto s = reinterpret_cast<uintptr_t>(src);
    if (d % 4 == 0 && s % 4 == 0) {
        const int32_t value = std::atomic_ref<int32_t>(*static_cast<int32_t*>(const_cast<void*>(src)))
                                  .load(std::memory_order_acquire);
        std::atomic_ref<int32_t>(*static_cast<int32_t*>(dst)).store(value, std::memory_order_release);
    } else {
        std::memcpy(dst, src, 4);
    }
}

int32_t copy_word_primitive(int32_t arm, intptr_t dst, intptr_t src, int32_t dir) {
    if (!valid_arm(arm)) return kErrNoArm;
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;
    uint8_t* block = view->bytes();
    switch (dir) {
        case 1:
            if (!in_block(src, 4) || dst == 0) return kErrNoArm;
            copy_word(reinterpret_cast<void*>(dst), block + src);
            return kOk;
        case 2:
            if (!in_block(dst, 4) || src == 0) return kErrNoArm;
            copy_word(block + dst, reinterpret_cast<const void*>(src));
            return kOk;
        case 3:
            if (!in_block(src, 4) || !in_block(dst, 4)) return kErrNoArm;
            copy_word(block + dst, block + src);
            return kOk;
        default:
            return kOk;
    }
}

int32_t copy_bytes_primitive(int32_t arm, intptr_t dst, intptr_t src, int32_t len, int32_t dir) {
    if (!valid_arm(arm)) return kErrNoArm;
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;
    if (len < 0) return kErrNoArm;
    uint8_t* block = view->bytes();
    switch (dir) {
        case 1:
            if (!in_block(src, len) || (dst == 0 && len > 0)) return kErrNoArm;
            for (int32_t i = 0; i < len; ++i) reinterpret_cast<uint8_t*>(dst)[i] = block[src + i];
            return kOk;
        case 2:
            if (!in_block(dst, len) || (src == 0 && len > 0)) return kErrNoArm;
            for (int32_t i = 0; i < len; ++i) block[dst + i] = reinterpret_cast<const uint8_t*>(src)[i];
            return kOk;
        case 3:
            // Each byte goes out as a zero-extended 16-bit word at the next byte
            // offset: the bytes land in order and one zero byte follows the last,
            // which must lie in the block too.
            if (!in_block(src, len) || !in_block(dst, len == 0 ? 0 : static_cast<int64_t>(len) + 1))
                return kErrNoArm;
            for (int32_t i = 0; i < len; ++i) {
                const uint8_t byte = block[src + i];
                block[dst + i] = byte;
                block[dst + i + 1] = 0;
            }
            return kOk;
        default:
            return kOk;
    }
}

}  // namespace

std::shared_ptr<ArmView> view_of(int32_t arm) {
    if (!valid_arm(arm)) return nullptr;
    ArmEntry& e = entry(arm);
    std::lock_guard<std::mutex> hold(e.guard);
    return e.view;
}

std::shared_ptr<platform::NamedMutex> mutex_of(int32_t arm) {
    if (!valid_arm(arm)) return nullptr;
    ArmEntry& e = entry(arm);
    std::lock_guard<std::mutex> hold(e.guard);
    return e.mutex;
}

void signal_host(ArmView& view) {
    std::lock_guard<std::mutex> hold(view.sender_guard);
    view.sender.signal();
}

bool host_alive(int32_t arm) {
    return platform::host_channel_find(arm) == platform::kOk;
}

bool host_seen_gone(ArmView& view) {
    constexpr int64_t kHostCheckPeriodNs = 250'000'000;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int64_t due = view.host_check_due_ns.load(std::memory_order_relaxed);
    // One thread looks per period; the others use its finding.
    if (now >= due && view.host_check_due_ns.compare_exchange_strong(due, now + kHostCheckPeriodNs,
                                                                     std::memory_order_relaxed))
        view.host_gone.store(!host_alive(view.arm), std::memory_order_relaxed);
    return view.host_gone.load(std::memory_order_relaxed);
}

ArmLock::ArmLock(int32_t arm) : result_(kErrNoArm) {
    if (!valid_arm(arm)) return;
    mutex_ = mutex_of(arm);
    if (!mutex_ || mutex_->lock() != platform::kOk) {
        mutex_.reset();
        result_ = kErrNotOpened;
        return;
    }
    result_ = kOk;
}

ArmLock::~ArmLock() {
    release();
}

void ArmLock::release() {
    if (mutex_) mutex_->unlock();
    mutex_.reset();
}

}  // namespace zrlib

using namespace zrlib;

extern "C" {

int32_t zr_ini_sys(void) {
    return kOk;
}

int32_t zr_ter_sys(void) {
    return kOk;
}

int32_t MakeMutex(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    ArmEntry& e = entry(arm);
    std::lock_guard<std::mutex> hold(e.guard);
    if (e.mutex) return kOk;
    std::string name;
    if (platform::arm_mutex_name(arm, &name) != platform::kOk) return kErrLibraryMemory;
    auto mutex = std::make_shared<platform::NamedMutex>();
    if (mutex->open(name.c_str()) != platform::kOk) return kErrLibraryMemory;
    e.mutex = std::move(mutex);
    return kOk;
}

int32_t DestroyMutex(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    std::shared_ptr<platform::NamedMutex> old;
    {
        ArmEntry& e = entry(arm);
        std::lock_guard<std::mutex> hold(e.guard);
        old = std::move(e.mutex);
    }
    return kOk;  // the handle closes when its last user lets it go
}

int32_t LockMutex(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    const auto mutex = mutex_of(arm);
    if (!mutex) return kErrNotOpened;
    return mutex->lock() == platform::kOk ? kOk : kErrNotOpened;
}

int32_t UnlockMutex(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    const auto mutex = mutex_of(arm);
    if (!mutex) return kErrNotOpened;
    mutex->unlock();
    return kOk;
}

int32_t memInit(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    const int32_t found = find_or_start_host(arm);
    if (found != kOk) return found;

    auto view = std::make_shared<ArmView>();
    view->arm = arm;
    std::string name;
    if (platform::block_name(arm, &name) != platform::kOk ||
        view->block.open(name.c_str(), platform::kArmBlockSize) != platform::kOk)
        return kErrLibraryMemory;

    // Bounded (kVersionPolls polls): a host whose core never starts must not
    // hang the client.
    for (int poll = 0; zr70::load_acquire(view->reply().core_version) < kCoreVersion; ++poll) {
        if (poll >= kVersionPolls || !host_alive(arm)) return kErrHostMissing;
        sleep_ms(kVersionPollMs);
    }
    if (view->sender.open(arm) != platform::kOk) return kErrHostMissing;
    sleep_ms(kSettleMs);

    ArmEntry& e = entry(arm);
    std::lock_guard<std::mutex> hold(e.guard);
    e.view = std::move(view);
    return kOk;
}

int32_t memClose(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    std::shared_ptr<ArmView> old;
    {
        ArmEntry& e = entry(arm);
        std::lock_guard<std::mutex> hold(e.guard);
        old = std::move(e.view);
    }
    return kOk;  // unmapped when the last call using it returns
}

int32_t zr_opn_arm(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    const int32_t rc = MakeMutex(arm);
    if (rc != kOk) return rc;
    return memInit(arm);
}

int32_t zr_cls_arm(int32_t arm) {
    if (!valid_arm(arm)) return kErrNoArm;
    DestroyMutex(arm);
    memClose(arm);
    return kOk;
}

int32_t zr_cpy_lng(int32_t arm, intptr_t dst, intptr_t src, int32_t dir) {
    return copy_word_primitive(arm, dst, src, dir);
}

int32_t zr_cpy_flt(int32_t arm, intptr_t dst, intptr_t src, int32_t dir) {
    return copy_word_primitive(arm, dst, src, dir);
}

int32_t zr_mem_cpy(int32_t arm, intptr_t dst, intptr_t src, int32_t len, int32_t dir) {
    return copy_bytes_primitive(arm, dst, src, len, dir);
}

int32_t zr_mem_blk(int32_t arm, intptr_t dst, intptr_t src, int32_t len, int32_t dir) {
    return copy_bytes_primitive(arm, dst, src, len, dir);
}

int32_t zr_ret_lng(int32_t arm, int32_t offset) {
    if (!valid_arm(arm)) return kErrNoArm;
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;
    if (!in_block(offset, 4)) return kErrNoArm;
    int32_t value = 0;
    copy_word(&value, view->bytes() + offset);
    return value;
}

int32_t zr_cpy_uby(int32_t arm, int32_t, int32_t, int32_t) {
    if (!valid_arm(arm)) return kErrNoArm;
    const std::shared_ptr<ArmView> view = view_of(arm);
    if (!view) return kErrNotOpened;
    signal_host(*view);
    return kOk;
}

}  // extern "C"
