// The control file of the parameter routines, on the parameter file's codec.
#include "zrlib/control_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "zrlib/file_io.hpp"

namespace zrlib {
namespace {

// The body is the Prm record's own size, 720 bytes for 180 entries; with the 54 header bytes it
// makes the 774 of kControlFileSize.
constexpr int32_t kBodySize = static_cast<int32_t>(sizeof(zr70::Prm));

// A null stream silences the message, and a null path prints as empty quotes because passing null
// to %s is undefined.
void print_failure(std::FILE* messages, const char* what, const char* path, int64_t count) {
    if (messages == nullptr) return;
    std::fprintf(messages, "Can't %s \"%s\". %lld\n", what, path != nullptr ? path : "",
                 static_cast<long long>(count));
    // Flushed so that the line appears at once even when the stream is buffered.
    std::fflush(messages);
}

}  // namespace

// The codec fills the whole image first and the path is then laid over its header, so a null path
// leaves the plain parameter file image.
void encode_control_file(const zr70::Prm& prm, const char* path_text, uint8_t (&out)[kControlFileSize]) {
    zr70::encode_parameter_file(prm, out);
    if (path_text == nullptr) return;
    // A path of 13 or more characters fills bytes 2 to 14 with no terminator; a 10-character one
    // ends at byte 11 and leaves bytes 12 to 14 as the codec wrote them.
    for (int k = 0; k < kControlPathBytes && path_text[k] != '\0'; ++k) {
        out[2 + k] = static_cast<uint8_t>(path_text[k]);
    }
}

// The count tells how far the image got: 20 bytes give 20, a full header with a wrong magic gives
// 54, and a good header with 6 body bytes gives 6.
int decode_control_file(const uint8_t* data, std::size_t size, zr70::Prm& out, int32_t* last_count) {
    const std::size_t header = zr70::kParamFileHeaderSize;
    int32_t count = 0;
    int result = kErrFile;
    if (data == nullptr || size < header) {
        count = data == nullptr ? 0 : static_cast<int32_t>(size);
    } else if ((data[0] | data[1] << 8) != zr70::kParamFileMagic) {
        count = static_cast<int32_t>(header);
    } else {
        // Set before decoding, so a full body refused for an entry that is not finite still
        // reports 720.
        count = static_cast<int32_t>(std::min<std::size_t>(size - header, kBodySize));
        result = zr70::decode_parameter_file(data, size, out) == 0 ? kFileOk : kErrFile;
    }
    if (last_count != nullptr) *last_count = count;
    return result;
}

int read_control_image(const char* path, zr70::Prm& out, int32_t* last_count) {
    if (last_count != nullptr) *last_count = 0;
    // Only a regular file is read, opened without waiting: a FIFO or a device is refused at once.
    const int fd = open_regular_for_reading(path);
    if (fd < 0) return kErrFile;
    // One byte more than the format has is asked for: a valid file has exactly its size, and a
    // longer one is refused (its body read then counts 721).
    uint8_t image[kControlFileSize + 1];
    std::size_t got = 0;
    // A single read may return less than was asked for, so the pieces are added up until the
    // buffer is full or the file ends.
    while (got < sizeof image) {
        const ssize_t n = ::read(fd, image + got, sizeof image - got);
        if (n < 0 && errno == EINTR) continue;
        // An error other than an interrupted call ends the loop like the end of the file; the
        // bytes read so far are then judged by their number.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    int32_t count = 0;
    int result = decode_control_file(image, std::min<std::size_t>(got, kControlFileSize), out, &count);
    if (got > static_cast<std::size_t>(kControlFileSize)) {
        count = kBodySize + 1;
        result = kErrFile;
    }
    if (last_count != nullptr) *last_count = count;
    return result;
}

void print_read_failure(const char* path, int32_t count, std::FILE* messages) {
    print_failure(messages, "read", path, count);
}

int read_control_file(const char* path, zr70::Prm& out, std::FILE* messages) {
    int32_t count = 0;
    // Read into a local record first, so the caller's parameters are replaced only after the whole
    // file has been accepted.
    zr70::Prm prm;
    if (read_control_image(path, prm, &count) != kFileOk) {
        print_read_failure(path, count, messages);
        return kErrFile;
    }
    out = prm;
    return kFileOk;
}

// The caller's path serves twice: as the place to write and as the text in the header.
int write_control_file(const char* path, const zr70::Prm& prm, std::FILE* messages) {
    if (path == nullptr || *path == '\0') {
        print_failure(messages, "write", path, 0);
        return kErrFile;
    }
    uint8_t image[kControlFileSize];
    encode_control_file(prm, path, image);
    const char* bytes = reinterpret_cast<const char*>(image);
    ReplacingFile file;
    if (file.open(path, 0600) != kFileOk) {
        print_failure(messages, "write", path, 0);
        return kErrFile;
    }
    // Header and body go out as two writes, and the count in the message comes from the file
    // object after whichever of them failed.
    if (file.write(std::string_view(bytes, zr70::kParamFileHeaderSize)) != kFileOk ||
        file.write(std::string_view(bytes + zr70::kParamFileHeaderSize, kBodySize)) != kFileOk) {
        print_failure(messages, "write", path, file.last_count());
        return kErrFile;
    }
    // The old file stays in place until this succeeds, so each earlier return leaves it as it was.
    if (file.commit() != kFileOk) {
        print_failure(messages, "write", path, file.last_count());
        return kErrFile;
    }
    return kFileOk;
}

// The mode is a character code held in an int. The buffer is written to for a read and only read
// for a write.
int control_file_io(zr70::Prm& buffer, const char* path, int mode, std::FILE* messages) {
    switch (mode) {
        case 'R':
        case 'r':
            return read_control_file(path, buffer, messages);
        case 'W':
        case 'w':
            return write_control_file(path, buffer, messages);
        default:
            return kFileOk;
    }
}

}  // namespace zrlib
