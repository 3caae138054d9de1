// Read and save outcomes.
#include "console/core/file_outcome.hpp"

#include <sys/stat.h>

#include <QFile>

#include "console/core/arm_routines.hpp"

namespace zr70::console {

// Separates results that came with data from those that did not, and decides whether a save
// succeeded despite an error word already pending. SaveCheck notes the error word and the file's
// stamp before the save, then compares both afterwards, so it must be constructed before the save
// routine is called.
bool ReadDelivered(int32_t result) {
    return result == 0 || result > 0 || result <= -100;
}

FileStamp StampOf(const QString& path) {
    FileStamp stamp;
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // Any failure of stat, not just a missing file, gives the default stamp with exists false.
    if (::stat(name.constData(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

SaveCheck::SaveCheck(int32_t arm, const QString& path) : path_(path), before_(StampOf(path)) {
    int32_t word = 0;
    Zr().get_err(arm, &word);
    pending_ = word;
}

int32_t SaveCheck::Outcome(int32_t result) const {
    if (result == 0) return 0;
    // Only a result equal to the earlier error word is open to doubt. With 5 pending and 5
    // returned, a changed file gives 0 and an unchanged one gives 5; a returned 7 is passed on
    // without looking at the file.
    if (result != pending_) return result;
    const FileStamp after = StampOf(path_);
    const bool written =
        after.exists && (!before_.exists || after.inode != before_.inode || after.size != before_.size ||
                         after.modified_ns != before_.modified_ns);
    return written ? 0 : result;
}

}  // namespace zr70::console
