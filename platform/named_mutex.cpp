// Robust recursive process-shared mutex in a shared memory object of its own,
// with turns taken in ticket order in front of it.
#include "platform/named_mutex.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/errors.hpp"
#include "platform/futex.hpp"
#include "platform/shm.hpp"

namespace zr70::platform {

// The object's whole content. state: 0 fresh, 1 being initialised, 2 ready.
// turns: the ticket being served in the low half, the next ticket to hand out
// in the high half (both counting modulo 65536; a fresh object holds 0 and 0).
struct MutexRecord {
    std::atomic<uint32_t> state;
    std::atomic<uint32_t> turns;
    pthread_mutex_t mutex;
    uint32_t dead_holder;  // 1 after a take-over from a holder that died, until a holder takes the notice
    uint32_t reserved;
};
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
static_assert(offsetof(MutexRecord, state) == 0);
static_assert(offsetof(MutexRecord, turns) == 4);
static_assert(offsetof(MutexRecord, mutex) == 8);
static_assert(sizeof(pthread_mutex_t) == 40);
static_assert(offsetof(MutexRecord, dead_holder) == 48);
static_assert(sizeof(MutexRecord) == 56);

namespace {

constexpr uint32_t kFresh = 0;
constexpr uint32_t kInitialising = 1;
constexpr uint32_t kReady = 2;
constexpr int kReadyWaitSteps = 1000;  // of 1 ms

using Clock = std::chrono::steady_clock;

// A waiter whose turn does not come looks at the mutex every 50 ms: a holder
// that died with it is taken over at once; a turn left unclaimed (its waiter
// died before its turn, or gave up while others queued behind it) is passed
// over after three looks that found the mutex free.
constexpr auto kTurnCheck = std::chrono::milliseconds(50);
constexpr int kIdleChecksToPass = 3;

constexpr uint32_t kTicketOne = 1u << 16;

uint32_t serving(uint32_t turns) {
    return turns & 0xffffu;
}
uint32_t next_ticket(uint32_t turns) {
    return turns >> 16;
}
uint32_t after(uint32_t ticket) {
    return (ticket + 1) & 0xffffu;
}
// True when the turn being served has gone past ticket.
bool passed(uint32_t now_serving, uint32_t ticket) {
    return static_cast<int16_t>(static_cast<uint16_t>(now_serving - ticket)) > 0;
}

uint32_t take_ticket(std::atomic<uint32_t>& turns) {
    return next_ticket(turns.fetch_add(kTicketOne, std::memory_order_acq_rel));
}

// Serves the turn after `from`, if `from` is still being served, and wakes the
// waiters. With no ticket handed out after `from` nobody can be asleep on the
// word (a later ticket sees the new turn before it sleeps): no wake is sent.
void pass_turn(std::atomic<uint32_t>& turns, uint32_t from) {
    uint32_t w = turns.load(std::memory_order_acquire);
    while (serving(w) == from) {
        if (turns.compare_exchange_weak(w, (w & 0xffff0000u) | after(from), std::memory_order_acq_rel)) {
            if (next_ticket(w) != after(from)) futex_wake_all(&turns);
            return;
        }
    }
}

// A ticket whose waiter stops waiting: taken back when no later one was handed
// out, passed on when it is being served, else left to the idle checks.
void give_back(std::atomic<uint32_t>& turns, uint32_t ticket) {
    uint32_t w = turns.load(std::memory_order_acquire);
    for (;;) {
        if (serving(w) == ticket) {
            pass_turn(turns, ticket);
            return;
        }
        if (next_ticket(w) != after(ticket)) return;
        if (turns.compare_exchange_weak(w, (w & 0xffffu) | (ticket << 16), std::memory_order_acq_rel)) return;
    }
}

// The turns this thread holds, per mutex object, so that a recursive lock
// (through this view or another view of the same object) needs no new turn.
struct HeldTurn {
    dev_t device;
    ino_t inode;
    int depth;
    uint32_t ticket;
};
thread_local std::vector<HeldTurn> t_held;

// A forked child holds nothing of its parent's: the robust mutex stays its
// holder's, so the child's copy of the list must not claim it.
void forget_turns_in_child() {
    t_held.clear();
}
void forget_turns_on_fork() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, forget_turns_in_child); });
}

HeldTurn* held_turn(dev_t device, ino_t inode) {
    for (HeldTurn& h : t_held)
        if (h.device == device && h.inode == inode && h.depth > 0) return &h;
    return nullptr;
}

void note_turn(dev_t device, ino_t inode, uint32_t ticket) {
    for (HeldTurn& h : t_held)
        if (h.device == device && h.inode == inode) {
            h.depth = 1;
            h.ticket = ticket;
            return;
        }
    t_held.push_back(HeldTurn{device, inode, 1, ticket});
}

timespec realtime_after(Clock::duration wait) {
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    until.tv_sec += static_cast<time_t>(ns / 1000000000);
    until.tv_nsec += static_cast<long>(ns % 1000000000);
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    return until;
}

int init_mutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return kErrSystem;
    int rc = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    if (rc == 0) rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (rc == 0) rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0) rc = pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc == 0 ? kOk : kErrSystem;
}

int lock_result(pthread_mutex_t* mutex, int rc) {
    if (rc == 0) return kOk;
    if (rc == EOWNERDEAD) {
        // The owner died holding it: the waiter takes the mutex over and finds
        // the guarded data as the owner left it.
        return pthread_mutex_consistent(mutex) == 0 ? kOk : kErrSystem;
    }
    if (rc == ETIMEDOUT) return kErrTimeout;
    return kErrSystem;
}

}  // namespace

NamedMutex::~NamedMutex() {
    close();
}

int NamedMutex::open(const char* name) {
    close();
    forget_turns_on_fork();
    int fd = -1;
    bool created = false;
    int rc = shm_open_sized(name, sizeof(MutexRecord), &fd, &created);
    if (rc != kOk) return rc;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return kErrSystem;
    }
    void* view = mmap(nullptr, sizeof(MutexRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return kErrSystem;
    auto* record = static_cast<MutexRecord*>(view);

    // Whoever first moves the state from fresh initialises the mutex, creator or
    // not, so that a creator that died before it got there does not leave a
    // mutex nobody can use.
    uint32_t expected = kFresh;
    if (record->state.compare_exchange_strong(expected, kInitialising, std::memory_order_acq_rel)) {
        rc = init_mutex(&record->mutex);
        if (rc != kOk) {
            record->state.store(kFresh, std::memory_order_release);
            munmap(view, sizeof(MutexRecord));
            return rc;
        }
        record->state.store(kReady, std::memory_order_release);
    } else {
        for (int step = 0; record->state.load(std::memory_order_acquire) != kReady; ++step) {
            if (step >= kReadyWaitSteps) {
                munmap(view, sizeof(MutexRecord));
                return kErrTimeout;
            }
            timespec ts{0, 1000000};
            nanosleep(&ts, nullptr);
        }
    }
    record_ = record;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return kOk;
}

void NamedMutex::close() {
    if (record_ != nullptr) munmap(record_, sizeof(MutexRecord));
    record_ = nullptr;
    owner_.store(std::thread::id{}, std::memory_order_relaxed);
    depth_ = 0;
}

int NamedMutex::remove(const char* name) {
    return SharedMemory::remove(name);
}

int NamedMutex::locked(int rc) {
    const bool took_over = rc == EOWNERDEAD;
    if (took_over) {
        // Taken over from a dead holder: its count died with it.
        owner_.store(std::thread::id{}, std::memory_order_relaxed);
        depth_ = 0;
    }
    rc = lock_result(&record_->mutex, rc);
    if (rc == kOk && took_over) record_->dead_holder = 1;
    if (rc == kOk) {
        if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
            owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
            depth_ = 0;
        }
        ++depth_;
    }
    return rc;
}

bool NamedMutex::take_dead_holder_notice() {
    if (record_ == nullptr || owner_.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return false;
    const bool died = record_->dead_holder != 0;
    record_->dead_holder = 0;
    return died;
}

// Recursion first; else a ticket, the wait for its turn (with the checks for a
// dead holder or an unclaimed turn), and then the mutex itself. timeout_ms < 0
// waits without a limit.
int NamedMutex::acquire(int timeout_ms) {
    if (HeldTurn* held = held_turn(device_, inode_)) {
        const int rc = locked(pthread_mutex_lock(&record_->mutex));
        if (rc == kOk) ++held->depth;
        return rc;
    }
    const Clock::time_point start = Clock::now();
    const bool limited = timeout_ms >= 0;
    const Clock::time_point deadline = start + std::chrono::milliseconds(limited ? timeout_ms : 0);
    std::atomic<uint32_t>& turns = record_->turns;

    uint32_t ticket = take_ticket(turns);
    uint32_t watched = serving(turns.load(std::memory_order_acquire));
    Clock::time_point next_check = start + kTurnCheck;
    int idle_checks = 0;
    int taken = -1;  // the result of a take-over during the wait, once the mutex is held
    for (;;) {
        const uint32_t w = turns.load(std::memory_order_acquire);
        const uint32_t now_serving = serving(w);
        if (now_serving == ticket) break;
        if (passed(now_serving, ticket)) {
            // Passed over while this thread was slow to wake: queue again.
            ticket = take_ticket(turns);
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now_serving != watched) {
            watched = now_serving;
            idle_checks = 0;
            next_check = now + kTurnCheck;
        }
        if (limited && now >= deadline) {
            give_back(turns, ticket);
            return kErrTimeout;
        }
        if (now >= next_check) {
            next_check = now + kTurnCheck;
            const int rc = pthread_mutex_trylock(&record_->mutex);
            if (rc == EOWNERDEAD) {
                // The holder of the served turn died with the mutex: its turn ends here.
                pass_turn(turns, now_serving);
                if (after(now_serving) == ticket) {
                    taken = EOWNERDEAD;  // made consistent below, as any take-over
                    break;
                }
                if (pthread_mutex_consistent(&record_->mutex) != 0) {
                    pthread_mutex_unlock(&record_->mutex);
                    give_back(turns, ticket);
                    return kErrSystem;
                }
                record_->dead_holder = 1;  // for the holder of the next turn to act on
                pthread_mutex_unlock(&record_->mutex);
            } else if (rc == 0) {
                pthread_mutex_unlock(&record_->mutex);
                if (++idle_checks >= kIdleChecksToPass) {
                    idle_checks = 0;
                    pass_turn(turns, now_serving);
                }
            } else {
                idle_checks = 0;  // a live holder
            }
            continue;
        }
        Clock::time_point wake = next_check;
        if (limited) wake = std::min(wake, deadline);
        const auto wait_us = std::chrono::duration_cast<std::chrono::microseconds>(wake - now).count();
        futex_wait(reinterpret_cast<const uint32_t*>(&turns), w, std::max<int64_t>(wait_us, 1));
    }

    int rc = taken;
    if (rc < 0) {
        if (limited) {
            const timespec until = realtime_after(std::max(deadline - Clock::now(), Clock::duration::zero()));
            rc = pthread_mutex_timedlock(&record_->mutex, &until);
        } else {
            rc = pthread_mutex_lock(&record_->mutex);
        }
    }
    rc = locked(rc);
    if (rc != kOk) {
        give_back(turns, ticket);
        return rc;
    }
    note_turn(device_, inode_, ticket);
    return kOk;
}

int NamedMutex::lock() {
    if (record_ == nullptr) return kErrState;
    return acquire(-1);
}

int NamedMutex::timed_lock(int timeout_ms) {
    if (record_ == nullptr) return kErrState;
    if (timeout_ms < 0) return kErrArgument;
    return acquire(timeout_ms);
}

int NamedMutex::turns_taken() const {
    if (record_ == nullptr) return 0;
    const uint32_t w = record_->turns.load(std::memory_order_acquire);
    return static_cast<int>((next_ticket(w) - serving(w)) & 0xffffu);
}

int NamedMutex::unlock() {
    if (record_ == nullptr) return kErrState;
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id() || depth_ == 0) return kErrState;
    if (--depth_ == 0) owner_.store(std::thread::id{}, std::memory_order_relaxed);
    HeldTurn* held = held_turn(device_, inode_);
    const bool last = held == nullptr || --held->depth == 0;
    const int rc = pthread_mutex_unlock(&record_->mutex);
    if (last && held != nullptr) pass_turn(record_->turns, held->ticket);
    if (rc == 0) return kOk;
    return rc == EPERM ? kErrState : kErrSystem;
}

}  // namespace zr70::platform
