// The control file: the parameter file's bytes with the caller's path in the header, read back by
// the library and by the core's own parameter-file loader; broken files are refused with their
// message and leave the caller's image as it was.
#include "zrlib/control_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "zrlib/tests/file_test_support.hpp"

namespace {

using zrlib::testing::read_bytes;
using zrlib::testing::ScratchFolder;
using zrlib::testing::write_bytes;

zr70::Prm sample_prm() {
    zr70::Prm prm;
    zr70::default_params(prm, 7);
    prm.f[152] = 12.5f;  // a tool offset, so the image is not the defaults
    prm.i[170] = -3;
    return prm;
}

// Runs `body` with a temporary stream for the failure messages and returns what it printed.
template <typename Body>
std::string messages_of(Body body) {
    std::FILE* stream = std::tmpfile();
    body(stream);
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) text += buffer;
    std::fclose(stream);
    return text;
}

TEST(ControlFile, HeaderCarriesTheFirstThirteenBytesOfThePath) {
    const zr70::Prm prm = sample_prm();
    uint8_t core_image[zr70::kParamFileSize];
    zr70::encode_parameter_file(prm, core_image);
    struct Case {
        const char* path;
        std::string header_text;  // bytes 2 to 14
    };
    const Case cases[] = {
        {"a.dat", std::string("a.dat") + std::string(8, '\0')},
        {"/home/op/arm0/ctl.dat", "/home/op/arm0"},
        {"0123456789abc", "0123456789abc"},
        {"", std::string(13, '\0')},
    };
    for (const Case& c : cases) {
        uint8_t image[zrlib::kControlFileSize];
        zrlib::encode_control_file(prm, c.path, image);
        EXPECT_EQ(image[0], 0x12);
        EXPECT_EQ(image[1], 0x05);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 2), 13), c.header_text) << c.path;
        for (int k = 15; k < 54; ++k) EXPECT_EQ(image[k], 0) << k;
        EXPECT_EQ(std::memcmp(image + 54, core_image + 54, 720), 0);
    }
}

TEST(ControlFile, WrittenFileIsReadByTheLibraryAndByTheCoreLoader) {
    ScratchFolder folder;
    const std::string path = folder.file("ctl.dat");
    const zr70::Prm prm = sample_prm();
    ASSERT_EQ(zrlib::write_control_file(path.c_str(), prm), 0);

    const std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 774u);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);                              // the owner's alone
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ctl.dat"});  // no temporary left

    zr70::Prm back{};
    ASSERT_EQ(zrlib::read_control_file(path.c_str(), back), 0);
    EXPECT_EQ(std::memcmp(&back, &prm, sizeof prm), 0);

    zr70::Prm core{};
    zr70::ControlParams control{};
    EXPECT_EQ(zr70::load_parameter_file(path.c_str(), core, control, 0, nullptr), zr70::kParamLoaded);
    EXPECT_EQ(std::memcmp(&core, &prm, sizeof prm), 0);

    // And the core's own file reads through the library's reader.
    const std::string core_path = folder.file("kinema0.dat");
    ASSERT_EQ(zr70::save_parameter_file(core_path.c_str(), prm), 0);
    ASSERT_EQ(zrlib::control_file_io(back, core_path.c_str(), 'r'), 0);
    EXPECT_EQ(std::memcmp(&back, &prm, sizeof prm), 0);
}

TEST(ControlFile, BrokenFilesAreRefusedWithTheirCount) {
    ScratchFolder folder;
    const zr70::Prm prm = sample_prm();
    uint8_t image[zrlib::kControlFileSize];
    zrlib::encode_control_file(prm, "x", image);
    const std::string good(reinterpret_cast<const char*>(image), sizeof image);
    std::string nan_entry = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nan_entry.data() + 54 + 4 * 30, &nan, 4);
    std::string bad_magic = good;
    bad_magic[0] = 0x13;

    struct Case {
        const char* what;
        std::string bytes;  // nothing written when empty and missing is set
        bool missing;
        int32_t count;
    };
    const Case cases[] = {
        {"missing", "", true, 0},
        {"empty", "", false, 0},
        {"short header", good.substr(0, 10), false, 10},
        {"header only", good.substr(0, 54), false, 0},
        {"773 bytes", good.substr(0, 773), false, 719},
        {"wrong magic", bad_magic, false, 54},
        {"entry not finite", nan_entry, false, 720},
        // A file longer than the format is no control file; the body read counts one byte more.
        {"longer than 774 bytes", good + "trailing", false, 721},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(std::string("f_") + std::to_string(&c - cases));
        if (!c.missing) write_bytes(path, c.bytes);
        zr70::Prm out;
        std::memset(&out, 0x5a, sizeof out);
        const zr70::Prm before = out;
        int result = 0;
        const std::string text = messages_of(
            [&](std::FILE* stream) { result = zrlib::control_file_io(out, path.c_str(), 'R', stream); });
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(text, "Can't read \"" + path + "\". " + std::to_string(c.count) + "\n") << c.what;
        EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << c.what;  // nothing half-loaded
    }
    // Paths that are no regular file are refused at once, without waiting for a writer or
    // reading without end.
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder.path()}) {
        zr70::Prm out{};
        const std::string text = messages_of([&](std::FILE* stream) {
            EXPECT_EQ(zrlib::control_file_io(out, path.c_str(), 'R', stream), -1) << path;
        });
        EXPECT_EQ(text, "Can't read \"" + path + "\". 0\n");
    }
}

TEST(ControlFile, FailedWriteKeepsTheOldFile) {
    ScratchFolder folder;
    const std::string path = folder.file("ctl.dat");
    write_bytes(path, "old contents");
    // A target that is a folder cannot be replaced: the rename fails after the temporary is full.
    const std::string as_folder = folder.file("sub");
    ASSERT_EQ(::mkdir(as_folder.c_str(), 0700), 0);
    ::mkdir((as_folder + "/inner").c_str(), 0700);
    const zr70::Prm prm = sample_prm();
    const std::string text = messages_of(
        [&](std::FILE* stream) { EXPECT_EQ(zrlib::write_control_file(as_folder.c_str(), prm, stream), -1); });
    EXPECT_EQ(text.rfind("Can't write \"" + as_folder + "\". ", 0), 0u) << text;
    ::rmdir((as_folder + "/inner").c_str());
    ::rmdir(as_folder.c_str());
    // A folder that does not exist.
    const std::string nowhere = folder.file("none/ctl.dat");
    EXPECT_EQ(messages_of([&](std::FILE* stream) {
                  EXPECT_EQ(zrlib::write_control_file(nowhere.c_str(), prm, stream), -1);
              }),
              "Can't write \"" + nowhere + "\". 0\n");
    EXPECT_EQ(read_bytes(path), "old contents");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ctl.dat"});
}

TEST(ControlFile, OtherModesDoNothing) {
    ScratchFolder folder;
    const std::string path = folder.file("ctl.dat");
    zr70::Prm prm = sample_prm();
    for (int mode : {0, int{'x'}, int{'a'}, 'W' + 1}) {
        EXPECT_EQ(zrlib::control_file_io(prm, path.c_str(), mode), 0);
    }
    EXPECT_TRUE(folder.names().empty());
    EXPECT_EQ(zrlib::control_file_io(prm, path.c_str(), 'w'), 0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"ctl.dat"});
}

}  // namespace
