// A set of files in one folder that change together (a project folder): every new file is written
// complete under a temporary name that a journal in the folder lists, and only then are they
// renamed into place. A change stopped part-way (a killed client) is finished or undone by the
// next save or load of the folder, so the folder is read as wholly the old or wholly the new set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replacing_file.hpp"

namespace zrlib {

// Called after each step of a change: 'J' (the journal written: count 1 while it names the
// temporaries to come, 2 once they are complete), 'K' (count temporaries complete and named),
// 'R' (count files renamed into place). Test programs stop a change there.
using ChangeStep = std::function<void(int32_t kind, std::size_t count)>;

// A folder held for a change or a reading: an exclusive lock on the folder itself, which every
// save and load of the library takes (in any process), so that no reading meets a change half
// made and no two changes mix their journals. Blocks until the lock is held; the lock goes with
// the object (and with a process that dies holding it).
class FolderHold {
  public:
    explicit FolderHold(const std::string& folder);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // false when the folder cannot be opened (or locked).
    bool held() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }
    int fd() const { return fd_; }

  private:
    std::string folder_;
    int fd_ = -1;
};

// Finishes what a stopped change left in the held folder: a complete journal has its remaining
// renames made; a journal that is not complete (the change stopped before its temporaries were)
// is removed with the temporaries it names. Names of the journal other than "<name>.part<pid>_<n>"
// of a plain file name are never touched. 0 (no journal, or it was finished or undone), -1 (a
// journal that cannot be finished: it is not a regular file, a temporary it names is not one, or a
// rename fails; the journal then stays for a later attempt).
int finish_folder_change(const FolderHold& hold, std::string_view journal_name);

// The files of one change, each a complete ReplacingFile opened for its target in the folder.
class FolderChange {
  public:
    FolderChange(std::string folder, std::string journal_name);

    // A file of the change; the files are renamed into place in the order they were added.
    void add(std::unique_ptr<zr70::platform::ReplacingFile> file, std::string target_name);

    // Holds the folder, finishes a journal a stopped change left, and makes this change: the
    // journal names the temporaries, they are completed under those names, the journal is marked
    // complete, the renames follow and the journal goes. 0, or -1 with the folder as it was (or,
    // when a rename failed, with a complete journal that the next save or load finishes).
    int commit(const ChangeStep& step = {});

  private:
    struct Entry {
        std::unique_ptr<zr70::platform::ReplacingFile> file;
        std::string target;
        std::string temporary;
    };
    std::string folder_;
    std::string journal_;
    std::vector<Entry> entries_;
};

}  // namespace zrlib
