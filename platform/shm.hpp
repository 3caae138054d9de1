// Named shared memory: the arm's shared block (and the home of the named
// mutexes). Each process maps and unmaps its own view; the object itself
// stays until it is removed by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr70::platform {

// Size of an arm's shared block.
inline constexpr size_t kArmBlockSize = 36864;

class SharedMemory {
  public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;

    // Creates the object named name (for example "Kinema03", from block_name)
    // with mode 0600, or opens it when it exists, and maps all of it read-write.
    // Of processes racing to create it exactly one is the creator; only a created
    // object is zero-filled (a fresh object is sized from nothing, so it reads as
    // zeros; an opened one is never cleared). An opener that finds the object not
    // yet sized waits up to about a second for the creator. An existing object of
    // another size, or one that another user owns or that is open to other users,
    // is refused and never mapped.
    // Returns kOk, kErrArgument, kErrSize, kErrPermission or kErrSystem.
    int open(const char* name, size_t size);

    // Unmaps the view (the object stays). Safe to call when closed.
    void close();

    // Removes the object name from the system (existing views stay valid).
    // kOk, kErrNotFound, kErrArgument or kErrSystem.
    static int remove(const char* name);

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool is_open() const { return data_ != nullptr; }
    // True when this process created the object in the last open().
    bool created() const { return created_; }

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool created_ = false;
};

// "/" + name after checking that name is a plain object name (1 to 200 characters,
// no '/'). Used by every named object of this layer. kOk or kErrArgument.
int shm_object_path(const char* name, char* out, size_t out_size);

// Opens or creates a named object of exactly size bytes as above, without
// mapping it. On success *fd is an open descriptor and *created tells whether this
// call created the object. The shared part of SharedMemory::open and NamedMutex.
int shm_open_sized(const char* name, size_t size, int* fd, bool* created);

}  // namespace zr70::platform
