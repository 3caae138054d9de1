// A file that replaces its target only when it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zr70::platform {

// A file written through a temporary file in the same folder that replaces the target only on
// commit, so a failed or abandoned save leaves the old file as it was. Where the file system
// allows, the temporary file has no name until it is complete, so a save that is killed leaves
// nothing behind; otherwise it is named after the target and this process, and the next save of
// the same target removes such files of processes that no longer run.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // abandons an uncommitted file

    // Creates the temporary file beside `path` with the permission bits `mode` (less the umask).
    // 0, or -1 when it cannot be created.
    int open(const std::string& path, unsigned mode = 0666);
    // Appends all of `bytes`: 0, or -1 (commit then fails and abandons the file).
    int write(std::string_view bytes);
    // Bytes the last write put into the file, for the failure messages of the control file.
    int64_t last_count() const { return last_count_; }
    // Flushes the file to disk and renames it over the target: 0 or -1.
    int commit();
    // For a set of files that change together: flushes the complete file to disk and gives it the
    // new name `path` (in the target's folder) instead of renaming it over the target; a file of
    // that name is never replaced. The file then is the caller's to rename or remove. 0, or -1
    // with nothing left under `path`.
    int keep_as(const std::string& path);
    // Removes the temporary file; the target stays as it was.
    void abandon();

  private:
    int name_temporary();                       // gives an unnamed temporary file the name temp_
    int link_unnamed(const std::string& path);  // gives the unnamed file the name path

    std::string target_;
    std::string temp_;
    bool unnamed_ = false;
    int fd_ = -1;
    bool failed_ = false;
    int64_t last_count_ = 0;
};

}  // namespace zr70::platform
