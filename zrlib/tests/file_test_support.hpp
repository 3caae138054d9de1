// A scratch folder per test and small file helpers for the file-format tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zrlib::testing {

// A fresh folder under TMPDIR (or /tmp), removed with its files at the end of the test.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zrfiles.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        for (const std::string& name : names()) ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // The names in the folder, "." and ".." left out.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") out.push_back(name);
            }
            ::closedir(dir);
        }
        return out;
    }

  private:
    std::string path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A key of `points` each-axis points as the writer formats them, S1 set apart by `base` degrees.
inline std::string key_text(int points, double base) {
    std::string text;
    char line[256];
    for (int k = 0; k < points; ++k) {
        std::snprintf(
            line, sizeof line,
            "%d,%d,,%.3f,10.000,0.000,20.000,0.000,30.000,0.000,100.000,20.000,PTP,EACH,0.0,0.0,Trap,0,0,"
            "0,0,0,,,,,,,,,,,,\r\n",
            k + 1, k % 7, base + 0.01 * (k % 500));
        text += line;
    }
    return text;
}

}  // namespace zrlib::testing
