// What a library call really achieved when its result is the arm's error word:
// readers copy their values whenever they reach the arm, and a save's own
// outcome is whether it wrote its file, whatever error the arm had pending.
#pragma once

#include <QString>
#include <cstdint>

namespace zr70::console {

// True when a read routine delivered its values: 0, or the arm's error word
// (a servo alarm 1 to 16, a controller code from -100 down), which a reader
// returns along with the values it copied. The library's own codes (-1 to
// -99: no arm, not open, no answer) mean that nothing was read.
bool ReadDelivered(int32_t result);

// The identity of a file at one moment: whether it exists, and its inode,
// size and modification time, to tell afterwards whether a save replaced it.
struct FileStamp {
    bool exists = false;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0;
};
FileStamp StampOf(const QString& path);

// One save as the console judges it: taken before the save routine runs
// (the arm's pending error word and the target file), then told the result.
class SaveCheck {
  public:
    // path is the file that the save writes last (a project's "project.csv").
    SaveCheck(int32_t arm, const QString& path);
    // The save's own outcome: 0 when the routine answered 0, or when it
    // answered the error word that was pending before it and the file was
    // written by it; else the routine's result.
    int32_t Outcome(int32_t result) const;

  private:
    QString path_;
    int32_t pending_ = 0;
    FileStamp before_;
};

}  // namespace zr70::console
