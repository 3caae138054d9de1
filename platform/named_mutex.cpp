// Robust recursive process-shared mutex in a shared memory object of its own.
#include "platform/named_mutex.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/errors.hpp"
#include "platform/shm.hpp"

namespace zr70::platform {

// The object's whole content. state: 0 fresh, 1 being initialised, 2 ready.
struct MutexRecord {
    std::atomic<uint32_t> state;
    uint32_t dead_holder;  // 1 after a take-over from a holder that died, until a holder takes the notice
    pthread_mutex_t mutex;
};
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
static_assert(offsetof(MutexRecord, state) == 0);
static_assert(offsetof(MutexRecord, mutex) == 8);
static_assert(sizeof(pthread_mutex_t) == 40);
static_assert(sizeof(MutexRecord) == 48);

namespace {

constexpr uint32_t kFresh = 0;
constexpr uint32_t kInitialising = 1;
constexpr uint32_t kReady = 2;
constexpr int kReadyWaitSteps = 1000;  // of 1 ms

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
        // The owner died holding it: the guarded data is as the owner left it,
        // which is what a waiter of the original system would have found too.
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
    int fd = -1;
    bool created = false;
    int rc = shm_open_sized(name, sizeof(MutexRecord), &fd, &created);
    if (rc != kOk) return rc;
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

int NamedMutex::lock() {
    if (record_ == nullptr) return kErrState;
    return locked(pthread_mutex_lock(&record_->mutex));
}

int NamedMutex::timed_lock(int timeout_ms) {
    if (record_ == nullptr) return kErrState;
    if (timeout_ms < 0) return kErrArgument;
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += timeout_ms / 1000;
    until.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    return locked(pthread_mutex_timedlock(&record_->mutex, &until));
}

int NamedMutex::unlock() {
    if (record_ == nullptr) return kErrState;
    if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id() || depth_ == 0) return kErrState;
    if (--depth_ == 0) owner_.store(std::thread::id{}, std::memory_order_relaxed);
    const int rc = pthread_mutex_unlock(&record_->mutex);
    if (rc == 0) return kOk;
    return rc == EPERM ? kErrState : kErrSystem;
}

}  // namespace zr70::platform
