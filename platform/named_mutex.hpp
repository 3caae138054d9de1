// Named process-shared mutex: robust, recursive and fair, kept in its own
// shared memory object. The arm library serialises the clients of an arm with it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace zr70::platform {

struct MutexRecord;

class NamedMutex {
  public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates (mode 0600, without an owner) or opens the mutex named name (for
    // example "ArmMutex-02", from arm_mutex_name). An object of another user or
    // one open to other users is refused. kOk, kErrArgument, kErrSize,
    // kErrPermission, kErrTimeout (a creator died half-way) or kErrSystem.
    int open(const char* name);

    // Closes this process's view; a lock still held is released by the system
    // only when the thread ends (the next waiter then takes it over).
    void close();

    // Removes the name from the system. kOk, kErrNotFound, kErrArgument, kErrSystem.
    static int remove(const char* name);

    // Waits without a time limit. Threads get it in the order they asked for it
    // (a ticket each), so that a busy neighbour never starves another client.
    // The owner may take it again (each lock needs its unlock, through any view
    // of the same mutex in the thread). When the previous owner died holding it,
    // the caller takes it over and gets kOk; a waiter that died before its turn
    // is passed over after a few idle checks. kOk, kErrState (not open) or kErrSystem.
    int lock();

    // As lock(), giving up after timeout_ms: kErrTimeout (the ticket is handed back).
    int timed_lock(int timeout_ms);

    // kOk, or kErrState when the calling thread does not own it.
    int unlock();

    // For the holder: true once after the mutex was taken over from a holder that died holding
    // it, whichever process took it over; the notice stays in the shared object until a holder
    // takes it. False for a thread that does not hold the mutex.
    bool take_dead_holder_notice();

    bool is_open() const { return record_ != nullptr; }

    // The turns handed out and not yet over: the holder's and the waiters'
    // (0 when not open).
    int turns_taken() const;

  private:
    int acquire(int timeout_ms);
    int locked(int rc);

    MutexRecord* record_ = nullptr;
    // The object's identity, so that the views of one mutex in a thread know each other.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // This view's holder, so that a release by a thread that does not hold it
    // is refused here rather than handed to the mutex.
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // written by the holder only
};

}  // namespace zr70::platform
