// Soak of the arms and the arm library under many clients at once: sixteen simulated seven-axis
// arms, four client processes per arm, each running a seeded random mix of what an operator's and
// a program's clients do for a given time. It reports locked arms (an each-axis move refused over
// and over after the error was cleared, the arm standing still in one mode), calls that do not
// return, results outside the codes a call may give, clients and hosts that die, and at the end
// whether every file the clients saved is whole: it loads back and saves again to the same bytes.
// A plain program run by hand or by scripts/soak.sh, never by the test run: its bounds are
// wall-clock times.
//   soak [--duration_s=600] [--arms=16] [--clients=4] [--seed=1] [--stuck_s=30] [--lock_s=15]
//        [--points=3000] [--dir=PATH] [--keep]
// The same program runs as each arm's starter, each client and each arm's final check (--role).
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/model/error_codes.hpp"
#include "core/model/parameter_entries.hpp"
#include "core/model/parameters.hpp"
#include "platform/replacing_file.hpp"
#include "zrlib/tests/host_process.hpp"
#include "zrlib/zrlib.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Options

constexpr int kMaxArmsOption = 16;
constexpr int kMaxClientsOption = 8;

struct Options {
    std::string role = "run";  // run, start, client, check
    int duration_s = 600;
    int arms = 16;
    int clients = 4;
    uint64_t seed = 1;
    int stuck_s = 30;  // a call running longer than this is stuck
    int lock_s = 15;   // refused each-axis moves with the arm still for this long: locked
    int points = 3000;
    std::string dir;
    bool keep = false;
    int arm = 0;
    int client = 0;
    int record_fd = -1;
};

bool parse_options(int argc, char** argv, Options& o) {
    struct Number {
        const char* name;
        long long low, high;
        std::function<void(long long)> set;
    };
    const Number numbers[] = {
        {"--duration_s", 1, 86400, [&](long long v) { o.duration_s = static_cast<int>(v); }},
        {"--arms", 1, kMaxArmsOption, [&](long long v) { o.arms = static_cast<int>(v); }},
        {"--clients", 1, kMaxClientsOption, [&](long long v) { o.clients = static_cast<int>(v); }},
        {"--seed", 0, INT64_MAX, [&](long long v) { o.seed = static_cast<uint64_t>(v); }},
        {"--stuck_s", 1, 3600, [&](long long v) { o.stuck_s = static_cast<int>(v); }},
        {"--lock_s", 1, 600, [&](long long v) { o.lock_s = static_cast<int>(v); }},
        {"--points", 1, 100000, [&](long long v) { o.points = static_cast<int>(v); }},
        {"--arm", 0, kMaxArmsOption - 1, [&](long long v) { o.arm = static_cast<int>(v); }},
        {"--client", 0, kMaxClientsOption - 1, [&](long long v) { o.client = static_cast<int>(v); }},
        {"--record_fd", 0, 65535, [&](long long v) { o.record_fd = static_cast<int>(v); }}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        bool ok = true;
        if (name == "--role") {
            o.role = value;
        } else if (name == "--dir") {
            o.dir = value;
        } else if (name == "--keep") {
            o.keep = true;
        } else {
            ok = false;
            for (const Number& n : numbers) {
                if (name != n.name) continue;
                char* end = nullptr;
                const long long v = std::strtoll(value.c_str(), &end, 10);
                ok = !value.empty() && *end == '\0' && v >= n.low && v <= n.high;
                if (ok) n.set(v);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "soak: bad option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------------------------------------
// The calls the clients make, by name, and the codes the core leaves in an arm's error word
// because of what the clients ask of it: every routine that returns the error word may give any
// of them while it is pending.

enum Call : int32_t {
    kOpnArm,
    kGetSts,
    kGetAgl,
    kGetXyz,
    kGetPrm,
    kGetKey,
    kGetNum,
    kExeAxs,
    kExeHom,
    kExeEsc,
    kExeSaf,
    kMovXyz,
    kModVel,
    kOdrAxs,
    kOdrVel,
    kStpArm,
    kRstCtl,
    kStaSim,
    kExtSim,
    kLodPnt,
    kActPnt,
    kSavPnt,
    kSetPrj,
    kSavPrj,
    kLodPrj,
    kDelPnt,
    kAddPnt,
    kLodDef,
    kSavCtl,
    kSavRom,
    kLodRom,
    kLodCtl,
    kCallCount
};

constexpr const char* kCallNames[kCallCount] = {
    "zr_opn_arm", "zr_get_sts", "zr_get_agl", "zr_get_xyz", "zr_get_prm", "zr_get_key", "zr_get_num",
    "zr_exe_axs", "zr_exe_hom", "zr_exe_esc", "zr_exe_saf", "zr_mov_xyz", "zr_mod_vel", "zr_odr_axs",
    "zr_odr_vel", "zr_stp_arm", "zr_rst_ctl", "zr_sta_sim", "zr_ext_sim", "zr_lod_pnt", "zr_act_pnt",
    "zr_sav_pnt", "zr_set_prj", "zr_sav_prj", "zr_lod_prj", "zr_del_pnt", "zr_add_pnt", "zr_lod_def",
    "zr_sav_ctl", "zr_sav_rom", "zr_lod_rom", "zr_lod_ctl"};

using namespace zr70;  // the error codes

// Refusals of the current mode, a tip target outside the work sphere or cut back to it, the joint
// and tip speed limits of jogging, a velocity mode stopped because its orders came late (another
// client held the arm meanwhile), an upload of an empty key, a key that is not there and a line
// point taught with the tip outside the work sphere.
constexpr int32_t kArmErrors[] = {0,
                                  kErrUnavailableInMode,
                                  kErrOutsideSphere,
                                  kErrCutToSphere,
                                  kErrJointSpeedFirst,
                                  kErrJointSpeedFirst - 1,
                                  kErrJointSpeedFirst - 2,
                                  kErrJointSpeedFirst - 3,
                                  kErrJointSpeedFirst - 4,
                                  kErrJointSpeedFirst - 5,
                                  kErrJointSpeedFirst - 6,
                                  kErrTipSpeed,
                                  kErrOrientationSpeed,
                                  kErrCheckingTime,
                                  kErrNoPlaybackData,
                                  kErrNoKeyData,
                                  kErrRmrcRange};

// ---------------------------------------------------------------------------------------------
// The record all processes of a run share (a memory file the children inherit): per client its
// running call, counters and its last calls; per arm what its clients tell each other.

constexpr int kMaxArms = kMaxArmsOption;
constexpr int kMaxClients = kMaxClientsOption;
constexpr int kRing = 64;
constexpr int kCodeSlots = 16;
constexpr int kModeSlots = 40;

struct RingEntry {
    std::atomic<int64_t> t_ms{0};
    std::atomic<int32_t> call{0}, arg{0}, rc{0}, mode{0};
};

struct CodeCount {
    std::atomic<int32_t> code{0};
    std::atomic<int64_t> count{0};
};

struct ClientRecord {
    std::atomic<int32_t> pid{0};
    std::atomic<int32_t> phase{0};  // 0 not started, 1 running, 2 ended
    std::atomic<int32_t> exit_status{-1};
    std::atomic<int32_t> current_call{-1};
    std::atomic<int32_t> current_arg{0};
    std::atomic<int64_t> call_start_ms{0};  // 0 while no call runs
    std::atomic<int64_t> call_seq{0};
    std::atomic<int64_t> calls{0};
    std::atomic<int32_t> unexpected{0}, locked{0}, stuck{0}, file_faults{0}, other_faults{0};
    std::atomic<int64_t> ring_head{0};
    RingEntry ring[kRing];
    CodeCount codes[kCallCount][kCodeSlots];  // written by the client alone
    std::atomic<int64_t> codes_overflow{0};
};

struct ArmRecord {
    std::atomic<int32_t> host_pid{0};
    std::atomic<int32_t> host_died{0};
    std::atomic<int32_t> watching{0};         // client + 1 that watches for a lock; others hold back stops
    std::atomic<int32_t> stopped_saves{0};    // parameter saves with control ended, under way
    std::atomic<int64_t> last_stopped_ms{0};  // when the last one restarted control
    std::atomic<int64_t> refusals_2051{0};
    std::atomic<int64_t> after_2051_mode[kModeSlots];  // the mode read right after a -2051
    std::atomic<int32_t> check_files{0}, check_faults{0}, check_done{0}, locked_at_end{0};
    ClientRecord clients[kMaxClients];
};

struct SoakRecord {
    std::atomic<int64_t> t0_ms{0};
    ArmRecord arms[kMaxArms];
};

// ---------------------------------------------------------------------------------------------
// Files

// The bytes of a file; *ok, when asked for, tells whether it is there.
std::string read_bytes(const std::string& path, bool* ok = nullptr) {
    if (ok) {
        std::error_code ec;
        *ok = fs::is_regular_file(path, ec);
    }
    return testing::read_file(path);
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    platform::ReplacingFile file;
    return file.open(path, 0644) == 0 && file.write(bytes) == 0 && file.commit() == 0;
}

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string arm_folder(const std::string& dir, int arm) {
    char name[16];
    std::snprintf(name, sizeof name, "/arm%02d", arm);
    return dir + name;
}

std::string client_folder(const std::string& dir, int arm, int client) {
    return arm_folder(dir, arm) + "/c" + std::to_string(client);
}

std::string error_text(int32_t code) {
    char text[ZR_ERR_MES_BUFFER_SIZE] = {};
    zr_err_mes(code, text);
    return text;
}

// The first line where two texts differ, for a report.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb)
            return "the same lines (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) +
                   ")";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ": \"" + (ga ? la : "<end>") + "\" against \"" +
                   (gb ? lb : "<end>") + "\"";
    }
}

// A teaching-data file of `count` points in the form the library writes one, so that a key loaded
// from it and saved again gives back the same bytes: each-axis and line points, PTP and NOAP, every
// attribute within its field's range, joint angles within 0.4 rad of zero.
std::string teaching_file(std::mt19937_64& rng, int count) {
    std::uniform_real_distribution<double> angle(-22.0, 22.0);  // degrees
    std::uniform_int_distribution<int> small(0, 255);
    std::string text;
    char line[512];
    for (int n = 1; n <= count; ++n) {
        // NOAP points are line points, as the arm teaches them; a NOAP line of each-axis
        // interpolation loads without its pose (the core keeps none for each-axis points).
        const bool each = rng() % 2 == 0;
        const bool noap = !each && rng() % 2 == 0;
        static constexpr const char* kProfiles[] = {"Line", "StartUp", "ShutDown", "Trap"};
        double deg[7];
        for (double& d : deg) d = std::round(angle(rng) * 1000.0) / 1000.0;
        int len = std::snprintf(
            line, sizeof line,
            "%d,%d,p%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%s,%s,%.1f,%.1f,%s,%d,%d,%d,"
            "%x,%d",
            n, n, n, deg[0], deg[1], deg[2], deg[3], deg[4], deg[5], deg[6],
            static_cast<double>(10 + small(rng)), static_cast<double>(1 + small(rng) % 90),
            noap ? "NOAP" : "PTP", each ? "EACH" : "LINE", small(rng) / 10.0, small(rng) / 10.0,
            kProfiles[rng() % 4], small(rng), small(rng), 0, small(rng), small(rng));
        if (noap) {
            const double yaw = std::round(angle(rng) * 10.0) / 10.0 * M_PI / 180.0;
            len += std::snprintf(line + len, sizeof line - len,
                                 ",%.3f,%.3f,%.3f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f",
                                 300.0 + small(rng), -100.0 + small(rng), 800.0 + small(rng), std::cos(yaw),
                                 -std::sin(yaw), 0.0, std::sin(yaw), std::cos(yaw), 0.0, 0.0, 0.0, 1.0);
        } else {
            len += std::snprintf(line + len, sizeof line - len, ",,,,,,,,,,,,");
        }
        text.append(line, static_cast<size_t>(len));
        text += "\r\n";
    }
    return text;
}

// What a client saved and where, read back by the final check. One line per file or folder:
//   teach <path> <hash> <size>
//   project <folder> <file> <hash> [<file> <hash> ...]
//   control <path> <hash> <size>
struct Manifest {
    std::map<std::string, std::string> lines;  // by path

    std::string text() const {
        std::string t;
        for (const auto& [path, line] : lines) t += line + "\n";
        return t;
    }
    static Manifest read(const std::string& path) {
        Manifest m;
        std::istringstream in(read_bytes(path));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string kind, where;
            if (fields >> kind >> where) m.lines[where] = line;
        }
        return m;
    }
};

std::string file_entry(const std::string& kind, const std::string& path, const std::string& bytes) {
    return kind + " " + path + " " + std::to_string(fnv1a(bytes)) + " " + std::to_string(bytes.size());
}

// The files of a saved project folder: the list file and the key files it lists, each with its hash;
// empty when the list file cannot be read. `extra` gets the names in the folder that are neither
// the list file nor a key file (a journal or temporary left behind).
std::vector<std::pair<std::string, uint64_t>> project_files(const std::string& folder, std::string* extra) {
    std::vector<std::pair<std::string, uint64_t>> files;
    bool ok = false;
    const std::string list = read_bytes(folder + "/project.csv", &ok);
    if (!ok) return files;
    files.emplace_back("project.csv", fnv1a(list));
    std::istringstream in(list);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n <= 5) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string name = line + ".csv";
        files.emplace_back(name, fnv1a(read_bytes(folder + "/" + name)));
    }
    if (extra) {
        extra->clear();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            const bool key_file = name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0 &&
                                  name.find_first_not_of("0123456789") == name.size() - 4;
            if (name != "project.csv" && !key_file) *extra += (extra->empty() ? "" : " ") + name;
        }
    }
    return files;
}

std::string project_entry(const std::string& folder,
                          const std::vector<std::pair<std::string, uint64_t>>& files) {
    std::string line = "project " + folder;
    for (const auto& [name, hash] : files) line += " " + name + " " + std::to_string(hash);
    return line;
}

// ---------------------------------------------------------------------------------------------
// The sequence of calls that led an arm where it is: the last calls of all its clients, in time.

std::string arm_sequence(SoakRecord* record, int arm, int clients, int last) {
    struct Seen {
        int64_t t;
        int client, call, arg, rc, mode;
    };
    std::vector<Seen> seen;
    ArmRecord& a = record->arms[arm];
    for (int c = 0; c < clients; ++c) {
        ClientRecord& r = a.clients[c];
        const int64_t head = r.ring_head.load();
        for (int64_t i = std::max<int64_t>(0, head - kRing); i < head; ++i) {
            const RingEntry& e = r.ring[i % kRing];
            seen.push_back({e.t_ms.load(), c, e.call.load(), e.arg.load(), e.rc.load(), e.mode.load()});
        }
    }
    // Stable: a client's calls within one millisecond stay in their order.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) { return x.t < y.t; });
    const size_t from = seen.size() > static_cast<size_t>(last) ? seen.size() - last : 0;
    const int64_t t0 = record->t0_ms.load();
    std::string text = "  the last calls of arm " + std::to_string(arm) +
                       "'s clients (time they returned, client, call(argument) -> result, mode after):\n";
    char line[160];
    for (size_t i = from; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        std::snprintf(line, sizeof line, "    %9.3f s  c%d  %s(%d) -> %d  mode %d\n", (s.t - t0) / 1000.0,
                      s.client, s.call >= 0 && s.call < kCallCount ? kCallNames[s.call] : "?", s.arg, s.rc,
                      s.mode);
        text += line;
    }
    return text;
}

void print_arm_sequence(std::FILE* out, SoakRecord* record, int arm, int clients, int last) {
    std::fputs(arm_sequence(record, arm, clients, last).c_str(), out);
}

// ---------------------------------------------------------------------------------------------
// A client: one process on one arm.

class Client {
  public:
    Client(const Options& o, SoakRecord* record)
        : o_(o),
          record_(record),
          arm_rec_(record->arms[o.arm]),
          me_(arm_rec_.clients[o.client]),
          rng_(o.seed * 1000003ull + static_cast<uint64_t>(o.arm) * 131ull +
               static_cast<uint64_t>(o.client) * 7ull),
          folder_(client_folder(o.dir, o.arm, o.client)) {}

    int run();

  private:
    int32_t call(Call id, int32_t arg, const std::function<int32_t()>& f);
    bool expect(Call id, int32_t rc, std::initializer_list<int32_t> own = {});
    void fault(std::atomic<int32_t>& counter, const std::string& text, bool with_sequence);
    int32_t mode_now();
    void angles_now(float a[7]);
    void posture(float a[7], float reach);
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
    int32_t key_of(int slot) const { return 10 * (o_.client + 1) + slot + 1; }
    void save_manifest();
    void watchdog();

    void op_status();
    void op_axis_move();
    void op_posture();
    void op_tip_move();
    int32_t reset_and_move();
    void op_reset_and_move() { reset_and_move(); }
    void watch_for_lock(const float target[7]);
    void op_velocity();
    void op_stop();
    void op_load_points();
    void op_save_points();
    void op_add_points();
    void op_load_save_check();
    void op_save_project();
    void op_load_project();
    void op_parameter_save();
    void op_stopped_parameter_save();

    const Options& o_;
    SoakRecord* record_;
    ArmRecord& arm_rec_;
    ClientRecord& me_;
    std::mt19937_64 rng_;
    std::string folder_;
    std::vector<std::string> sources_;  // the teaching files this client loads
    Manifest manifest_;
    bool restart_control_ = false;
    std::atomic<bool> stop_watchdog_{false};
    int faults_ = 0;
};

int32_t Client::mode_now() {
    int32_t mode = -1;
    zr_get_mod(o_.arm, &mode);
    return mode;
}

void Client::angles_now(float a[7]) {
    for (int i = 0; i < 7; ++i) a[i] = 0.0f;
    zr_get_agl(o_.arm, a);
}

void Client::posture(float a[7], float reach) {
    std::uniform_real_distribution<float> d(-reach, reach);
    for (int i = 0; i < 7; ++i) a[i] = d(rng_);
}

// Runs one library call with the client's record of it: the running call for the watchdog, the
// call and its result (and the mode after it) in the ring, the result in the call's tally.
int32_t Client::call(Call id, int32_t arg, const std::function<int32_t()>& f) {
    me_.current_call.store(id);
    me_.current_arg.store(arg);
    me_.call_seq.fetch_add(1);
    me_.call_start_ms.store(now_ms());
    const int32_t rc = f();
    me_.call_start_ms.store(0);
    me_.calls.fetch_add(1);
    const int32_t mode = mode_now();
    const int64_t head = me_.ring_head.load();
    RingEntry& e = me_.ring[head % kRing];
    e.t_ms.store(now_ms());
    e.call.store(id);
    e.arg.store(arg);
    e.rc.store(rc);
    e.mode.store(mode);
    me_.ring_head.store(head + 1);
    CodeCount* slots = me_.codes[id];
    int s = 0;
    while (s < kCodeSlots && slots[s].count.load() != 0 && slots[s].code.load() != rc) ++s;
    if (s < kCodeSlots) {
        slots[s].code.store(rc);
        slots[s].count.fetch_add(1);
    } else {
        me_.codes_overflow.fetch_add(1);
    }
    return rc;
}

void Client::fault(std::atomic<int32_t>& counter, const std::string& text, bool with_sequence) {
    counter.fetch_add(1);
    ++faults_;
    const int64_t t = now_ms() - record_->t0_ms.load();
    std::printf("FAULT arm %d client %d at %.3f s: %s\n", o_.arm, o_.client, t / 1000.0, text.c_str());
    // The sequence for the first few faults of a client; later ones would repeat it.
    if (with_sequence && faults_ <= 5) print_arm_sequence(stdout, record_, o_.arm, o_.clients, 40);
    std::fflush(stdout);
}

// Checks a result against the codes the call may give: its own, and the arm's pending errors.
// Control ended (-3000) is expected only while, or just after, a client of the arm saves the
// parameters with control ended; the client then starts control again, as an operator would.
bool Client::expect(Call id, int32_t rc, std::initializer_list<int32_t> own) {
    for (int32_t code : own)
        if (rc == code) return true;
    for (int32_t code : kArmErrors)
        if (rc == code) return true;
    if (rc == kErrControlNotStarted &&
        (arm_rec_.stopped_saves.load() > 0 || now_ms() - arm_rec_.last_stopped_ms.load() < 5000)) {
        restart_control_ = true;
        return true;
    }
    fault(me_.unexpected,
          std::string(kCallNames[id]) + " gave " + std::to_string(rc) + " (\"" + error_text(rc) + "\")",
          true);
    return false;
}

void Client::save_manifest() {
    if (!write_bytes(folder_ + "/manifest.txt", manifest_.text()))
        fault(me_.other_faults, "the manifest cannot be written", false);
}

// Reports every call that runs longer than the bound, once per call.
void Client::watchdog() {
    int64_t reported = -1;
    while (!stop_watchdog_.load()) {
        sleep_ms(500);
        const int64_t start = me_.call_start_ms.load();
        const int64_t seq = me_.call_seq.load();
        if (start == 0 || seq == reported || now_ms() - start < o_.stuck_s * 1000LL) continue;
        reported = seq;
        const int32_t id = me_.current_call.load();
        me_.stuck.fetch_add(1);
        std::printf("FAULT arm %d client %d: STUCK %s(%d) has not returned for %lld s\n", o_.arm, o_.client,
                    id >= 0 && id < kCallCount ? kCallNames[id] : "?", me_.current_arg.load(),
                    static_cast<long long>((now_ms() - start) / 1000));
        print_arm_sequence(stdout, record_, o_.arm, o_.clients, 40);
        std::fflush(stdout);
    }
}

void Client::op_status() {
    ArmStatus status{};
    int32_t rc = call(kGetSts, 0, [&] { return zr_get_sts(o_.arm, &status); });
    expect(kGetSts, rc);
    if (status.axis_count != 7)
        fault(me_.other_faults, "the status gives " + std::to_string(status.axis_count) + " axes", false);
    if (status.ctl_running != 2 && arm_rec_.stopped_saves.load() == 0 &&
        now_ms() - arm_rec_.last_stopped_ms.load() > 5000)
        fault(me_.other_faults,
              "control is not running in simulation (" + std::to_string(status.ctl_running) + ")", true);
    float a[7];
    rc = call(kGetAgl, 0, [&] { return zr_get_agl(o_.arm, a); });
    expect(kGetAgl, rc);
    for (int i = 0; i < 7; ++i)
        if (!std::isfinite(a[i]) || std::fabs(a[i]) > 3.2f)
            fault(me_.other_faults, "joint " + std::to_string(i) + " reads " + std::to_string(a[i]), false);
    float xyz[3];
    rc = call(kGetXyz, 0, [&] { return zr_get_xyz(o_.arm, xyz); });
    expect(kGetXyz, rc);
    int32_t key = 0, count = 0;
    rc = call(kGetKey, 0, [&] { return zr_get_key(o_.arm, &key); });
    expect(kGetKey, rc);
    rc = call(kGetNum, 0, [&] { return zr_get_num(o_.arm, &count); });
    expect(kGetNum, rc);
}

void Client::op_axis_move() {
    float a[7];
    posture(a, 0.4f);
    const int32_t nowait = chance(0.1) ? 1 : 0;
    const int32_t rc = call(kExeAxs, nowait, [&] { return zr_exe_axs(o_.arm, 127, a, nowait); });
    expect(kExeAxs, rc);
}

void Client::op_posture() {
    const int which = pick(4);
    const Call id = which < 2 ? kExeHom : which == 2 ? kExeEsc : kExeSaf;
    const int32_t rc = call(id, 0, [&] {
        return id == kExeHom   ? zr_exe_hom(o_.arm, 0)
               : id == kExeEsc ? zr_exe_esc(o_.arm, 0)
                               : zr_exe_saf(o_.arm, 0);
    });
    expect(id, rc);
}

// A random posture (each joint within 0.4 rad of zero), then a 1 mm tip move along one axis; many
// of these postures lie where rate control cannot start (-2051). An operator then clears the error
// and moves the arm on.
void Client::op_tip_move() {
    float a[7];
    posture(a, 0.4f);
    int32_t rc = call(kExeAxs, 127, [&] { return zr_exe_axs(o_.arm, 127, a, 0); });
    expect(kExeAxs, rc);
    if (rc != 0) return;
    const int axis = pick(3);
    float d[3] = {0.0f, 0.0f, 0.0f};
    d[axis] = chance(0.5) ? 1.0f : -1.0f;
    rc = call(kMovXyz, axis, [&] { return zr_mov_xyz(o_.arm, d[0], d[1], d[2], 0); });
    expect(kMovXyz, rc);
    if (rc != kErrOutsideSphere) return;
    const int32_t mode = mode_now();
    arm_rec_.refusals_2051.fetch_add(1);
    arm_rec_.after_2051_mode[std::clamp(mode, 0, kModeSlots - 1)].fetch_add(1);
    // Not a fault by itself (another client may have moved the arm on meanwhile); the log shows
    // the calls that led there and what the next move gives.
    const std::string led_there = mode != 3 ? arm_sequence(record_, o_.arm, o_.clients, 12) : "";
    const int32_t next = reset_and_move();
    if (mode != 3) {
        std::printf(
            "NOTE arm %d client %d: -2051 left the arm in mode %d; after zr_rst_ctl the "
            "each-axis move gave %d\n%s",
            o_.arm, o_.client, mode, next, led_there.c_str());
        std::fflush(stdout);
    }
}

// The largest change of a joint between two readings, rad.
double joint_change(const float before[7], const float after[7]) {
    double change = 0.0;
    for (int i = 0; i < 7; ++i)
        change = std::max(change, std::fabs(static_cast<double>(after[i]) - before[i]));
    return change;
}

// A move refused by the arm: a result other than 0 and than control ended, the arm left in its
// mode and not moving. A held arm may creep by thousandths of a radian while a call waits for
// the arm mutex; a move, or another client's jog, changes the joints by more.
constexpr double kStill = 0.01;
bool refused(int32_t rc, int32_t mode_before, int32_t mode_after, const float before[7],
             const float after[7]) {
    return rc != 0 && rc != kErrControlNotStarted && mode_before == mode_after &&
           joint_change(before, after) <= kStill;
}

int32_t Client::reset_and_move() {
    int32_t rc = call(kRstCtl, 0, [&] { return zr_rst_ctl(o_.arm); });
    expect(kRstCtl, rc);
    float a[7], before[7], after[7];
    posture(a, 0.4f);
    const int32_t mode = mode_now();
    angles_now(before);
    rc = call(kExeAxs, 127, [&] { return zr_exe_axs(o_.arm, 127, a, 0); });
    expect(kExeAxs, rc);
    angles_now(after);
    if (refused(rc, mode, mode_now(), before, after)) watch_for_lock(a);
    return rc;
}

// After a cleared error an each-axis move was refused. The arm is locked when every further try
// (error cleared again first) is refused for lock_s, the arm staying in one mode without moving; a
// motion or a change of mode starts the watch again. One client of an arm watches at a time, and
// the others hold back their stops meanwhile, since a stop frees a locked arm.
void Client::watch_for_lock(const float target[7]) {
    int32_t idle = 0;
    if (!arm_rec_.watching.compare_exchange_strong(idle, o_.client + 1)) return;
    const std::string led_there = arm_sequence(record_, o_.arm, o_.clients, 24);
    const int64_t begin = now_ms();
    int64_t since = now_ms();
    int tries = 0, restarts = 0;
    int32_t rc = 0, mode = mode_now();
    bool locked = false;
    float t[7], first[7];
    std::copy(target, target + 7, t);
    angles_now(first);
    while (now_ms() - begin < 4LL * o_.lock_s * 1000) {
        sleep_ms(250);
        rc = call(kRstCtl, 0, [&] { return zr_rst_ctl(o_.arm); });
        expect(kRstCtl, rc);
        float before[7], after[7];
        mode = mode_now();
        angles_now(before);
        rc = call(kExeAxs, 127, [&] { return zr_exe_axs(o_.arm, 127, t, 0); });
        expect(kExeAxs, rc);
        angles_now(after);
        if (rc == 0) break;
        if (!refused(rc, mode, mode_now(), before, after)) {
            since = now_ms();
            tries = 0;
            ++restarts;
            angles_now(first);
            continue;
        }
        ++tries;
        if (now_ms() - since >= o_.lock_s * 1000LL) {
            locked = true;
            break;
        }
    }
    if (locked) {
        float last[7];
        angles_now(last);
        char drift[32];
        std::snprintf(drift, sizeof drift, "%.4f", joint_change(first, last));
        fault(me_.locked,
              "LOCKED in mode " + std::to_string(mode) + ": after zr_rst_ctl every zr_exe_axs gave " +
                  std::to_string(rc) + " (" + std::to_string(tries) + " tries over " +
                  std::to_string(o_.lock_s) + " s; joints changed by at most " + drift + " rad; watched " +
                  std::to_string((now_ms() - begin) / 1000) + " s, " + std::to_string(restarts) +
                  " restarts)",
              false);
        std::printf("  what led there, as the watch began:\n%s", led_there.c_str());
        rc = call(kStpArm, 0, [&] { return zr_stp_arm(o_.arm, 0); });
        expect(kStpArm, rc);
        rc = call(kRstCtl, 0, [&] { return zr_rst_ctl(o_.arm); });
        expect(kRstCtl, rc);
        rc = call(kExeAxs, 127, [&] { return zr_exe_axs(o_.arm, 127, t, 0); });
        expect(kExeAxs, rc);
        std::printf("  after zr_stp_arm and zr_rst_ctl the each-axis move gives %d (mode %d)\n", rc,
                    mode_now());
        std::fflush(stdout);
    }
    arm_rec_.watching.store(0);
}

// Jogging: a velocity mode, a second or so of small orders, then the stop that ends it.
void Client::op_velocity() {
    if (arm_rec_.watching.load() != 0) return op_status();
    const bool tip = chance(0.3);
    const int32_t mode = tip ? ZR_VEL_TIP_POSITION : ZR_VEL_EACH_AXIS;
    const int32_t before = mode_now();
    int32_t rc = call(kModVel, mode, [&] { return zr_mod_vel(o_.arm, mode, 127); });
    expect(kModVel, rc);
    // The mode was taken when the arm entered a jog state (each-axis jog 9, rate control 13 or its
    // entry 14) from another state; a refused mode needs no stop, and gets none while a lock is
    // watched.
    const int32_t after = mode_now();
    const bool entered = (after == 9 || after == 13 || after == 14) && (after != before || rc == 0);
    if (!entered && arm_rec_.watching.load() != 0) return;
    if (rc == 0) {
        const int orders = 5 + pick(20);
        std::uniform_real_distribution<float> joint(-0.05f, 0.05f), tip_speed(-20.0f, 20.0f);
        for (int n = 0; n <= orders; ++n) {
            float v[7] = {};
            if (n < orders) {
                for (int i = 0; i < 7; ++i) v[i] = tip ? (i < 3 ? tip_speed(rng_) : 0.0f) : joint(rng_);
            }
            if (tip)
                rc = call(kOdrVel, n, [&] { return zr_odr_vel(o_.arm, v); });
            else
                rc = call(kOdrAxs, n, [&] { return zr_odr_axs(o_.arm, v); });
            expect(tip ? kOdrVel : kOdrAxs, rc);
            sleep_ms(40);
        }
    }
    rc = call(kStpArm, 0, [&] { return zr_stp_arm(o_.arm, 0); });
    expect(kStpArm, rc);
}

void Client::op_stop() {
    if (arm_rec_.watching.load() != 0) return op_status();
    const int32_t rc = call(kStpArm, 0, [&] { return zr_stp_arm(o_.arm, 0); });
    expect(kStpArm, rc);
}

void Client::op_load_points() {
    const int32_t key = key_of(pick(2));
    const std::string& path = sources_[pick(static_cast<int>(sources_.size()))];
    const int32_t rc = call(kLodPnt, key, [&] { return zr_lod_pnt(o_.arm, key, path.c_str()); });
    expect(kLodPnt, rc);
}

// A save of one of the client's keys. A save that gives 0 wrote the file; any other result leaves
// the file as it was before.
void Client::op_save_points() {
    const int32_t key = key_of(pick(2));
    int32_t rc = call(kActPnt, key, [&] { return zr_act_pnt(o_.arm, key); });
    expect(kActPnt, rc);
    if (rc != 0) return;
    const std::string path = folder_ + "/t" + std::to_string(pick(3)) + ".csv";
    const std::string before = read_bytes(path);
    rc = call(kSavPnt, key, [&] { return zr_sav_pnt(o_.arm, path.c_str()); });
    expect(kSavPnt, rc);
    bool ok = false;
    const std::string after = read_bytes(path, &ok);
    if (rc == 0) {
        if (!ok || after.empty()) fault(me_.file_faults, "zr_sav_pnt gave 0 but left no file " + path, false);
        manifest_.lines[path] = file_entry("teach", path, after);
        save_manifest();
    } else if (after != before) {
        fault(me_.file_faults, "zr_sav_pnt gave " + std::to_string(rc) + " and changed " + path, false);
    }
}

// Teaching at the present posture: a few PTP line points after the current point of one of the
// client's keys. A line point needs the tip inside the work sphere (-1062 otherwise).
void Client::op_add_points() {
    const int32_t key = key_of(pick(2));
    int32_t rc = call(kActPnt, key, [&] { return zr_act_pnt(o_.arm, key); });
    expect(kActPnt, rc);
    if (rc != 0) return;
    const int points = 1 + pick(5);
    for (int n = 0; n < points; ++n) {
        rc = call(kAddPnt, key, [&] { return zr_add_pnt(o_.arm, 0x7101); });
        expect(kAddPnt, rc);
    }
}

// A program's check of the transfer both ways, holding the arm for the three calls: the key loaded
// from a file saves to the same bytes.
void Client::op_load_save_check() {
    const int32_t key = key_of(pick(2));
    const std::string& source = sources_[pick(static_cast<int>(sources_.size()))];
    const std::string path = folder_ + "/v.csv";
    LockMutex(o_.arm);
    int32_t rc = call(kLodPnt, key, [&] { return zr_lod_pnt(o_.arm, key, source.c_str()); });
    const bool loaded = expect(kLodPnt, rc) && rc == 0;
    if (loaded) {
        rc = call(kActPnt, key, [&] { return zr_act_pnt(o_.arm, key); });
        expect(kActPnt, rc);
    }
    const bool active = loaded && rc == 0;
    if (active) {
        rc = call(kSavPnt, key, [&] { return zr_sav_pnt(o_.arm, path.c_str()); });
        expect(kSavPnt, rc);
    }
    UnlockMutex(o_.arm);
    if (!active) return;
    if (rc != 0) {
        fault(me_.file_faults, "a key loaded with 0 did not save (" + std::to_string(rc) + ")", true);
        return;
    }
    const std::string wanted = read_bytes(source);
    const std::string saved = read_bytes(path);
    if (saved != wanted)
        fault(me_.file_faults,
              "key " + std::to_string(key) + " loaded from " + source +
                  " saved differently: " + first_difference(saved, wanted),
              false);
    manifest_.lines[path] = file_entry("teach", path, saved);
    save_manifest();
}

// A project save into one of the client's folders: with 0 the folder holds the new project and
// nothing else of the save; with any other result it is the old project, file for file.
void Client::op_save_project() {
    const std::string folder = folder_ + "/prj" + std::to_string(pick(2));
    const std::string name = "soak arm " + std::to_string(o_.arm) + " client " + std::to_string(o_.client) +
                             " save " + std::to_string(me_.calls.load());
    int32_t rc = call(kSetPrj, 0, [&] { return zr_set_prj(o_.arm, name.c_str()); });
    expect(kSetPrj, rc);
    std::string extra;
    const auto before = project_files(folder, nullptr);
    rc = call(kSavPrj, 0, [&] { return zr_sav_prj(o_.arm, folder.c_str()); });
    expect(kSavPrj, rc);
    const auto after = project_files(folder, &extra);
    if (rc == 0) {
        if (after.empty())
            fault(me_.file_faults, "zr_sav_prj gave 0 but " + folder + " has no list file", false);
        if (!extra.empty())
            fault(me_.file_faults, "zr_sav_prj gave 0 and left in " + folder + ": " + extra, false);
        manifest_.lines[folder] = project_entry(folder, after);
        save_manifest();
    } else if (after != before) {
        fault(me_.file_faults, "zr_sav_prj gave " + std::to_string(rc) + " and changed " + folder, false);
    }
}

void Client::op_load_project() {
    std::vector<std::string> saved;
    for (const auto& [path, line] : manifest_.lines)
        if (line.rfind("project ", 0) == 0) saved.push_back(path);
    if (saved.empty()) return op_save_project();
    const std::string& folder = saved[pick(static_cast<int>(saved.size()))];
    const int32_t rc = call(kLodPrj, 0, [&] { return zr_lod_prj(o_.arm, folder.c_str()); });
    expect(kLodPrj, rc);
}

// The core writes its parameter file while control runs.
void Client::op_parameter_save() {
    int32_t rc = call(kLodDef, 0, [&] { return zr_lod_def(o_.arm); });
    expect(kLodDef, rc);
    ::ArmParameters p{};
    rc = call(kGetPrm, 0, [&] { return zr_get_prm(o_.arm, &p); });
    expect(kGetPrm, rc);
    if (p.prm.i[kPrmSpaFirst + 2] != 7)
        fault(me_.other_faults, "the parameters give " + std::to_string(p.prm.i[kPrmSpaFirst + 2]) + " axes",
              false);
}

// The parameters saved with control ended: a control file of the client's own and the core's
// parameter file; then control starts again. Another client may start control in between, and
// the saves then give -7.
void Client::op_stopped_parameter_save() {
    if (arm_rec_.watching.load() != 0) return op_status();
    arm_rec_.stopped_saves.fetch_add(1);
    int32_t rc = call(kExtSim, 0, [&] { return zr_ext_sim(o_.arm); });
    expect(kExtSim, rc);
    const std::string path = folder_ + "/control.dat";
    const std::string before = read_bytes(path);
    rc = call(kSavCtl, 0, [&] { return zr_sav_ctl(o_.arm, path.c_str()); });
    expect(kSavCtl, rc, {kErrWhileControl});
    const std::string after = read_bytes(path);
    if (rc == 0) {
        manifest_.lines[path] = file_entry("control", path, after);
        save_manifest();
    } else if (after != before) {
        fault(me_.file_faults, "zr_sav_ctl gave " + std::to_string(rc) + " and changed " + path, false);
    }
    rc = call(kSavRom, 0, [&] { return zr_sav_rom(o_.arm); });
    expect(kSavRom, rc, {kErrWhileControl});
    rc = call(kStaSim, 0, [&] { return zr_sta_sim(o_.arm); });
    expect(kStaSim, rc);
    arm_rec_.last_stopped_ms.store(now_ms());
    arm_rec_.stopped_saves.fetch_sub(1);
}

int Client::run() {
    me_.pid.store(getpid());
    me_.phase.store(1);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    for (int i = 0; i < 2; ++i) fs::create_directories(folder_ + "/prj" + std::to_string(i), ec);
    for (int i = 0; i < 3; ++i) {
        const int count = std::max(1, o_.points / 2 + pick(o_.points / 2 + 1));
        const std::string path = folder_ + "/source" + std::to_string(i) + ".csv";
        if (!write_bytes(path, teaching_file(rng_, count))) {
            fault(me_.other_faults, "cannot write " + path, false);
            return 1;
        }
        sources_.push_back(path);
    }
    std::thread dog([this] { watchdog(); });
    int32_t rc = call(kOpnArm, o_.arm, [&] { return zr_opn_arm(o_.arm); });
    if (rc != 0) {
        fault(me_.unexpected, "zr_opn_arm gave " + std::to_string(rc), false);
    } else {
        struct Op {
            int weight;
            void (Client::*run)();
        };
        static constexpr Op kOps[] = {{20, &Client::op_status},
                                      {14, &Client::op_axis_move},
                                      {5, &Client::op_posture},
                                      {14, &Client::op_tip_move},
                                      {6, &Client::op_reset_and_move},
                                      {6, &Client::op_velocity},
                                      {3, &Client::op_stop},
                                      {6, &Client::op_load_points},
                                      {5, &Client::op_save_points},
                                      {3, &Client::op_add_points},
                                      {3, &Client::op_load_save_check},
                                      {3, &Client::op_save_project},
                                      {3, &Client::op_load_project},
                                      {2, &Client::op_parameter_save},
                                      {1, &Client::op_stopped_parameter_save}};
        int total = 0;
        for (const Op& op : kOps) total += op.weight;
        const int64_t end = record_->t0_ms.load() + o_.duration_s * 1000LL;
        while (now_ms() < end) {
            int r = pick(total);
            const Op* chosen = &kOps[0];
            for (const Op& op : kOps) {
                if (r < op.weight) {
                    chosen = &op;
                    break;
                }
                r -= op.weight;
            }
            (this->*(chosen->run))();
            if (restart_control_ && arm_rec_.stopped_saves.load() == 0) {
                restart_control_ = false;
                rc = call(kStaSim, 0, [&] { return zr_sta_sim(o_.arm); });
                expect(kStaSim, rc);
            }
            sleep_ms(pick(30));
        }
        zr_cls_arm(o_.arm);
    }
    stop_watchdog_.store(true);
    dog.join();
    std::fflush(stdout);
    return faults_ == 0 && me_.stuck.load() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The starter of one arm: starts its host through the library (the host inherits this process's
// output, the arm's host log) and control in simulation.

int run_start(const Options& o) {
    const int32_t rc = zr_opn_arm(o.arm);
    if (rc != 0) {
        std::printf("soak: zr_opn_arm(%d) gave %d\n", o.arm, rc);
        return 1;
    }
    const int32_t sim = zr_sta_sim(o.arm);
    zr_cls_arm(o.arm);
    if (sim != 0) {
        std::printf("soak: zr_sta_sim(%d) gave %d\n", o.arm, sim);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The final check of one arm, once its clients have ended: the arm is not locked, and every file
// its clients saved is whole.

class Checker {
  public:
    Checker(const Options& o, SoakRecord* record) : o_(o), record_(record), rec_(record->arms[o.arm]) {}
    int run();

  private:
    void fault(const std::string& text) {
        rec_.check_faults.fetch_add(1);
        std::printf("FAULT arm %d check: %s\n", o_.arm, text.c_str());
        std::fflush(stdout);
    }
    bool expect0(const char* what, int32_t rc) {
        if (rc == 0) return true;
        fault(std::string(what) + " gave " + std::to_string(rc) + " (\"" + error_text(rc) + "\")");
        return false;
    }
    void check_unlocked();
    void check_teach(const std::string& path, uint64_t hash, size_t size);
    void check_project(const std::string& folder, const std::vector<std::pair<std::string, uint64_t>>& files);
    void check_control(const std::string& path, uint64_t hash, size_t size);

    static constexpr int32_t kCheckKey = 900;
    const Options& o_;
    SoakRecord* record_;
    ArmRecord& rec_;
    std::string scratch_;
};

void Checker::check_unlocked() {
    int32_t running = 0;
    zr_get_com(o_.arm, &running);
    if (running != 2) expect0("zr_sta_sim", zr_sta_sim(o_.arm));
    // With no client left, an each-axis move after a cleared error must run at once.
    float home[7] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    int32_t rc = 0;
    const int64_t begin = now_ms();
    for (;;) {
        zr_rst_ctl(o_.arm);
        rc = zr_exe_axs(o_.arm, 127, home, 0);
        if (rc == 0 || now_ms() - begin >= o_.lock_s * 1000LL) break;
        sleep_ms(250);
    }
    if (rc != 0) {
        int32_t mode = -1;
        zr_get_mod(o_.arm, &mode);
        rec_.locked_at_end.store(1);
        fault("LOCKED at the end in mode " + std::to_string(mode) + ": after zr_rst_ctl zr_exe_axs gave " +
              std::to_string(rc) + " for " + std::to_string(o_.lock_s) + " s");
        print_arm_sequence(stdout, record_, o_.arm, o_.clients, 40);
        zr_stp_arm(o_.arm, 0);
        rc = zr_exe_axs(o_.arm, 127, home, 0);
    }
    expect0("the each-axis move at the end", rc);
}

void Checker::check_teach(const std::string& path, uint64_t hash, size_t size) {
    rec_.check_files.fetch_add(1);
    bool ok = false;
    const std::string bytes = read_bytes(path, &ok);
    if (!ok || fnv1a(bytes) != hash || bytes.size() != size) {
        fault(path + " is not what its save wrote (" + std::to_string(bytes.size()) + " bytes, " +
              std::to_string(size) + " saved)");
        return;
    }
    if (!expect0(("zr_lod_pnt of " + path).c_str(), zr_lod_pnt(o_.arm, kCheckKey, path.c_str()))) return;
    if (!expect0("zr_act_pnt", zr_act_pnt(o_.arm, kCheckKey))) return;
    const std::string again = scratch_ + "/again.csv";
    if (!expect0("zr_sav_pnt", zr_sav_pnt(o_.arm, again.c_str()))) return;
    const std::string saved = read_bytes(again);
    if (saved != bytes) fault(path + " loaded and saved again differs: " + first_difference(saved, bytes));
}

void Checker::check_project(const std::string& folder,
                            const std::vector<std::pair<std::string, uint64_t>>& files) {
    rec_.check_files.fetch_add(1);
    const auto now = project_files(folder, nullptr);
    if (now != files) {
        fault(folder + " is not the project its save wrote");
        return;
    }
    // The arm holds only the project, so that its save lists the same keys in the same order.
    const int32_t deleted = zr_del_pnt(o_.arm, 0);
    if (deleted != 0 && deleted != kErrNoProject) expect0("zr_del_pnt", deleted);
    if (!expect0(("zr_lod_prj of " + folder).c_str(), zr_lod_prj(o_.arm, folder.c_str()))) return;
    const std::string again = scratch_ + "/again";
    std::error_code ec;
    fs::remove_all(again, ec);
    fs::create_directories(again, ec);
    if (!expect0("zr_sav_prj", zr_sav_prj(o_.arm, again.c_str()))) return;
    for (const auto& [name, hash] : files) {
        std::string original = read_bytes(folder + "/" + name);
        std::string saved = read_bytes(again + "/" + name);
        if (name == "project.csv") {  // the third line is the date of saving
            auto without_date = [](const std::string& t) {
                std::istringstream in(t);
                std::string line, out;
                for (int n = 1; std::getline(in, line); ++n)
                    if (n != 3) out += line + "\n";
                return out;
            };
            original = without_date(original);
            saved = without_date(saved);
        }
        if (saved != original)
            fault(folder + "/" + name +
                  " loaded and saved again differs: " + first_difference(saved, original));
    }
}

void Checker::check_control(const std::string& path, uint64_t hash, size_t size) {
    rec_.check_files.fetch_add(1);
    const std::string bytes = read_bytes(path);
    if (fnv1a(bytes) != hash || bytes.size() != size) {
        fault(path + " is not what its save wrote");
        return;
    }
    Prm prm{};
    if (decode_parameter_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), prm) != 0 ||
        prm.spa(2) != 7)
        fault(path + " does not read as the parameters of a seven-axis arm");
    else
        expect0(("zr_lod_ctl of " + path).c_str(), zr_lod_ctl(o_.arm, path.c_str()));
}

int Checker::run() {
    scratch_ = arm_folder(o_.dir, o_.arm) + "/check";
    std::error_code ec;
    fs::create_directories(scratch_, ec);
    if (!expect0("zr_opn_arm", zr_opn_arm(o_.arm))) return 1;
    check_unlocked();
    std::vector<std::string> controls;
    for (int c = 0; c < o_.clients; ++c) {
        const Manifest m = Manifest::read(client_folder(o_.dir, o_.arm, c) + "/manifest.txt");
        for (const auto& [path, line] : m.lines) {
            std::istringstream in(line);
            std::string kind, where;
            in >> kind >> where;
            if (kind == "teach" || kind == "control") {
                uint64_t hash = 0;
                size_t size = 0;
                in >> hash >> size;
                if (kind == "teach")
                    check_teach(where, hash, size);
                else
                    controls.push_back(line);
            } else if (kind == "project") {
                std::vector<std::pair<std::string, uint64_t>> files;
                std::string name;
                uint64_t hash = 0;
                while (in >> name >> hash) files.emplace_back(name, hash);
                check_project(where, files);
            }
        }
    }
    // The parameter files, read with control ended: the core's own and each saved control file.
    expect0("zr_ext_sim", zr_ext_sim(o_.arm));
    rec_.check_files.fetch_add(1);
    Prm prm{};
    ControlParams control{};
    const std::string own = o_.dir + "/" + parameter_file_name(o_.arm);
    if (load_parameter_file(own.c_str(), prm, control, o_.arm, stdout) != kParamLoaded || prm.spa(2) != 7)
        fault(own + " does not load as the parameters of a seven-axis arm");
    expect0("zr_lod_rom", zr_lod_rom(o_.arm));
    for (const std::string& line : controls) {
        std::istringstream in(line);
        std::string kind, where;
        uint64_t hash = 0;
        size_t size = 0;
        in >> kind >> where >> hash >> size;
        check_control(where, hash, size);
    }
    expect0("zr_sta_sim", zr_sta_sim(o_.arm));
    zr_cls_arm(o_.arm);
    rec_.check_done.store(1);
    return rec_.check_faults.load() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The run: hosts, clients, the watch over them, the final checks and the summary.

class Run {
  public:
    explicit Run(const Options& o) : o_(o) {}
    int run();

  private:
    pid_t spawn(const std::vector<std::string>& args, const std::string& log);
    void reap();
    void progress(int64_t t_ms);
    void summary();
    int count_faults() const;

    Options o_;
    int exe_fd_ = -1;
    int record_fd_ = -1;
    SoakRecord* record_ = nullptr;
    std::string scope_;
    std::map<pid_t, std::pair<int, int>> clients_;  // pid -> (arm, client)
    std::map<pid_t, int> hosts_;                    // pid -> arm
    std::map<pid_t, int> checkers_;                 // pid -> arm
    std::vector<std::string> run_faults_;
};

// Starts this program again with args, its output into log.
pid_t Run::spawn(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all = {"soak"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--record_fd=" + std::to_string(record_fd_));
    all.push_back("--dir=" + o_.dir);
    all.push_back("--duration_s=" + std::to_string(o_.duration_s));
    all.push_back("--clients=" + std::to_string(o_.clients));
    all.push_back("--seed=" + std::to_string(o_.seed));
    all.push_back("--stuck_s=" + std::to_string(o_.stuck_s));
    all.push_back("--lock_s=" + std::to_string(o_.lock_s));
    all.push_back("--points=" + std::to_string(o_.points));
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    fexecve(exe_fd_, argv.data(), environ);
    _exit(127);
}

// Collects every child that ended: a client with its status, a host that died.
void Run::reap() {
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (auto c = clients_.find(pid); c != clients_.end()) {
            ClientRecord& r = record_->arms[c->second.first].clients[c->second.second];
            r.exit_status.store(code);
            r.phase.store(2);
            if (code != 0 && code != 1)
                run_faults_.push_back("client " + std::to_string(c->second.second) + " of arm " +
                                      std::to_string(c->second.first) + " died (" +
                                      (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                           : "exit " + std::to_string(code)) +
                                      ")");
        } else if (auto h = hosts_.find(pid); h != hosts_.end()) {
            record_->arms[h->second].host_died.store(1);
            run_faults_.push_back("the host of arm " + std::to_string(h->second) + " died (" +
                                  (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                       : "exit " + std::to_string(code)) +
                                  ")");
            hosts_.erase(h);
        } else if (auto k = checkers_.find(pid); k != checkers_.end()) {
            record_->arms[k->second].check_done.fetch_or(2);
        }
    }
}

int64_t total_of(const SoakRecord* r, int arms, int clients, std::atomic<int32_t> ClientRecord::*field) {
    int64_t n = 0;
    for (int a = 0; a < arms; ++a)
        for (int c = 0; c < clients; ++c) n += (r->arms[a].clients[c].*field).load();
    return n;
}

int64_t calls_of(const SoakRecord* r, int arms, int clients) {
    int64_t n = 0;
    for (int a = 0; a < arms; ++a)
        for (int c = 0; c < clients; ++c) n += r->arms[a].clients[c].calls.load();
    return n;
}

void Run::progress(int64_t t_ms) {
    int64_t refusals = 0;
    for (int a = 0; a < o_.arms; ++a) refusals += record_->arms[a].refusals_2051.load();
    std::string running;
    for (int a = 0; a < o_.arms; ++a)
        for (int c = 0; c < o_.clients; ++c) {
            const ClientRecord& r = record_->arms[a].clients[c];
            const int64_t start = r.call_start_ms.load();
            if (start != 0 && now_ms() - start >= o_.stuck_s * 1000LL) {
                const int32_t id = r.current_call.load();
                running += " arm " + std::to_string(a) + " c" + std::to_string(c) + " " +
                           (id >= 0 && id < kCallCount ? kCallNames[id] : "?") + " " +
                           std::to_string((now_ms() - start) / 1000) + " s;";
            }
        }
    std::printf(
        "[%5lld s] calls %lld, -2051 %lld, unexpected %lld, locked %lld, stuck %lld, files %lld, other %lld, "
        "process faults %zu%s%s\n",
        static_cast<long long>(t_ms / 1000), static_cast<long long>(calls_of(record_, o_.arms, o_.clients)),
        static_cast<long long>(refusals),
        static_cast<long long>(total_of(record_, o_.arms, o_.clients, &ClientRecord::unexpected)),
        static_cast<long long>(total_of(record_, o_.arms, o_.clients, &ClientRecord::locked)),
        static_cast<long long>(total_of(record_, o_.arms, o_.clients, &ClientRecord::stuck)),
        static_cast<long long>(total_of(record_, o_.arms, o_.clients, &ClientRecord::file_faults)),
        static_cast<long long>(total_of(record_, o_.arms, o_.clients, &ClientRecord::other_faults)),
        run_faults_.size(), running.empty() ? "" : "; running long:", running.c_str());
    std::fflush(stdout);
}

int Run::count_faults() const {
    int64_t n = static_cast<int64_t>(run_faults_.size());
    for (auto field : {&ClientRecord::unexpected, &ClientRecord::locked, &ClientRecord::stuck,
                       &ClientRecord::file_faults, &ClientRecord::other_faults})
        n += total_of(record_, o_.arms, o_.clients, field);
    for (int a = 0; a < o_.arms; ++a) n += record_->arms[a].check_faults.load();
    return static_cast<int>(n);
}

void Run::summary() {
    std::printf("\n== per arm (calls; -2051 refusals and the mode right after them; faults)\n");
    for (int a = 0; a < o_.arms; ++a) {
        const ArmRecord& ar = record_->arms[a];
        int64_t calls = 0, unexpected = 0, locked = 0, stuck = 0, files = 0, other = 0;
        for (int c = 0; c < o_.clients; ++c) {
            const ClientRecord& r = ar.clients[c];
            calls += r.calls.load();
            unexpected += r.unexpected.load();
            locked += r.locked.load();
            stuck += r.stuck.load();
            files += r.file_faults.load();
            other += r.other_faults.load();
        }
        std::string modes;
        for (int m = 0; m < kModeSlots; ++m)
            if (ar.after_2051_mode[m].load() != 0)
                modes += " " + std::to_string(m) + ":" + std::to_string(ar.after_2051_mode[m].load());
        std::printf(
            "arm %2d  calls %7lld  -2051 %5lld (modes%s)  unexpected %lld  locked %lld%s  stuck %lld  "
            "file faults %lld  other %lld  host %s  files checked %d, check faults %d\n",
            a, static_cast<long long>(calls), static_cast<long long>(ar.refusals_2051.load()),
            modes.empty() ? " -" : modes.c_str(), static_cast<long long>(unexpected),
            static_cast<long long>(locked), ar.locked_at_end.load() ? " (locked at the end)" : "",
            static_cast<long long>(stuck), static_cast<long long>(files), static_cast<long long>(other),
            ar.host_died.load() ? "died" : "ran", ar.check_files.load(), ar.check_faults.load());
    }
    std::printf("\n== per call (results over all arms)\n");
    for (int id = 0; id < kCallCount; ++id) {
        std::map<int32_t, int64_t> codes;
        for (int a = 0; a < o_.arms; ++a)
            for (int c = 0; c < o_.clients; ++c)
                for (const CodeCount& s : record_->arms[a].clients[c].codes[id])
                    if (s.count.load() != 0) codes[s.code.load()] += s.count.load();
        if (codes.empty()) continue;
        int64_t total = 0;
        std::string text;
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            total += it->second;
            text += " " + std::to_string(it->first) + " x" + std::to_string(it->second);
        }
        std::printf("%-11s %8lld:%s\n", kCallNames[id], static_cast<long long>(total), text.c_str());
    }
    for (const std::string& f : run_faults_) std::printf("FAULT %s\n", f.c_str());
}

int Run::run() {
    exe_fd_ = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (exe_fd_ < 0) {
        std::fprintf(stderr, "soak: cannot open its own program\n");
        return 2;
    }
    scope_ = "zrsoak" + std::to_string(getpid());
    setenv(platform::kScopeVariable, scope_.c_str(), 1);
    std::error_code ec;
    if (o_.dir.empty()) o_.dir = (fs::temp_directory_path() / ("zr70_" + scope_)).string();
    fs::create_directories(o_.dir, ec);
    o_.dir = fs::absolute(o_.dir, ec).string();
    if (ec || chdir(o_.dir.c_str()) != 0) {
        std::fprintf(stderr, "soak: cannot work in %s\n", o_.dir.c_str());
        return 2;
    }
    // The hosts outlive the starters that start them; as their subreaper this process sees them end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    record_fd_ = memfd_create("zr70soak", 0);
    if (record_fd_ < 0 || ftruncate(record_fd_, sizeof(SoakRecord)) != 0) return 2;
    void* p = mmap(nullptr, sizeof(SoakRecord), PROT_READ | PROT_WRITE, MAP_SHARED, record_fd_, 0);
    if (p == MAP_FAILED) return 2;
    record_ = new (p) SoakRecord();

    std::printf("soak: %d arms, %d clients each, %d s, seed %llu, in %s (scope %s)\n", o_.arms, o_.clients,
                o_.duration_s, static_cast<unsigned long long>(o_.seed), o_.dir.c_str(), scope_.c_str());
    Prm seven{};
    default_params(seven, 7);
    for (int a = 0; a < o_.arms; ++a) {
        fs::create_directories(arm_folder(o_.dir, a), ec);
        if (save_parameter_file(parameter_file_name(a).c_str(), seven) != 0) {
            std::fprintf(stderr, "soak: cannot write %s\n", parameter_file_name(a).c_str());
            return 2;
        }
    }

    // The hosts, one starter per arm at once.
    record_->t0_ms.store(now_ms());
    std::map<pid_t, int> starters;
    for (int a = 0; a < o_.arms; ++a)
        starters[spawn({"--role=start", "--arm=" + std::to_string(a)}, arm_folder(o_.dir, a) + "/host.log")] =
            a;
    bool started = true;
    for (const auto& [pid, arm] : starters) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            run_faults_.push_back("arm " + std::to_string(arm) + " did not start (see its host.log)");
            started = false;
        }
    }
    // Every host found is ended by pid at the end, also when the run does not go on.
    for (int a = 0; a < o_.arms; ++a) {
        const std::vector<pid_t> found = testing::hosts_in_scope(scope_, std::to_string(a));
        for (pid_t pid : found) hosts_[pid] = a;
        if (found.size() != 1) {
            run_faults_.push_back("arm " + std::to_string(a) + " has " + std::to_string(found.size()) +
                                  " hosts");
            started = false;
            continue;
        }
        record_->arms[a].host_pid.store(found[0]);
    }

    if (started) {
        record_->t0_ms.store(now_ms());
        for (int a = 0; a < o_.arms; ++a)
            for (int c = 0; c < o_.clients; ++c) {
                fs::create_directories(client_folder(o_.dir, a, c), ec);
                const pid_t pid =
                    spawn({"--role=client", "--arm=" + std::to_string(a), "--client=" + std::to_string(c)},
                          client_folder(o_.dir, a, c) + "/log.txt");
                clients_[pid] = {a, c};
            }
        // Clients end by themselves after the duration; one still running well after it is stuck.
        const int64_t end = record_->t0_ms.load() + o_.duration_s * 1000LL;
        int64_t give_up = end + (o_.stuck_s + 30) * 1000LL;
        int64_t next_progress = record_->t0_ms.load() + 30000;
        for (;;) {
            reap();
            bool all_ended = true;
            for (const auto& [pid, who] : clients_)
                if (record_->arms[who.first].clients[who.second].phase.load() != 2) all_ended = false;
            if (all_ended) break;
            if (now_ms() >= next_progress) {
                progress(now_ms() - record_->t0_ms.load());
                next_progress += 30000;
            }
            if (now_ms() >= give_up) {
                for (const auto& [pid, who] : clients_) {
                    ClientRecord& r = record_->arms[who.first].clients[who.second];
                    if (r.phase.load() == 2) continue;
                    const int32_t id = r.current_call.load();
                    run_faults_.push_back("client " + std::to_string(who.second) + " of arm " +
                                          std::to_string(who.first) + " did not end; its call " +
                                          (id >= 0 && id < kCallCount ? kCallNames[id] : "?") +
                                          " was running");
                    kill(pid, SIGKILL);
                }
                give_up = INT64_MAX;
            }
            sleep_ms(200);
        }
        progress(now_ms() - record_->t0_ms.load());

        // The final checks, one process per arm whose host still runs.
        std::printf("checking the arms and the saved files\n");
        std::fflush(stdout);
        for (int a = 0; a < o_.arms; ++a)
            if (!record_->arms[a].host_died.load())
                checkers_[spawn({"--role=check", "--arm=" + std::to_string(a)},
                                arm_folder(o_.dir, a) + "/check.log")] = a;
        const int64_t check_end = now_ms() + 600000;
        for (;;) {
            reap();
            bool done = true;
            for (const auto& [pid, arm] : checkers_)
                if ((record_->arms[arm].check_done.load() & 2) == 0) done = false;
            if (done) break;
            if (now_ms() > check_end) {
                for (const auto& [pid, arm] : checkers_)
                    if ((record_->arms[arm].check_done.load() & 2) == 0) {
                        run_faults_.push_back("the check of arm " + std::to_string(arm) + " did not end");
                        kill(pid, SIGKILL);
                    }
                break;
            }
            sleep_ms(200);
        }
        for (const auto& [pid, arm] : checkers_)
            if ((record_->arms[arm].check_done.load() & 1) == 0)
                run_faults_.push_back("the check of arm " + std::to_string(arm) +
                                      " did not finish (see check.log)");
    }

    summary();
    // The fault lines the clients and checks wrote, gathered, and the notes of arms a -2051 left in
    // another mode than the one it stops in.
    int shown = 0, notes = 0;
    for (int a = 0; a < o_.arms; ++a) {
        std::vector<std::string> logs = {arm_folder(o_.dir, a) + "/check.log"};
        for (int c = 0; c < o_.clients; ++c) logs.push_back(client_folder(o_.dir, a, c) + "/log.txt");
        for (const std::string& log : logs) {
            std::istringstream in(read_bytes(log));
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("FAULT", 0) == 0 && shown++ < 60) std::printf("%s\n", line.c_str());
            if (line.rfind("NOTE", 0) == 0 && notes++ < 20) std::printf("%s\n", line.c_str());
        }
    }
    const int faults = count_faults();
    for (const auto& [pid, arm] : hosts_) testing::end_host(pid);
    // A host started later (a client's zr_opn_arm after its arm's host died) is in the scope too.
    for (pid_t pid : testing::hosts_in_scope(scope_)) testing::end_host(pid);
    reap();
    for (int a = 0; a < platform::kArmCount; ++a) testing::remove_named_objects(a);
    std::printf("\nsoak: %s: %d fault%s over %lld calls\n", faults == 0 ? "PASS" : "FAIL", faults,
                faults == 1 ? "" : "s", static_cast<long long>(calls_of(record_, o_.arms, o_.clients)));
    if (faults == 0 && !o_.keep && chdir("/") == 0) {
        fs::remove_all(o_.dir, ec);
    } else {
        std::printf("soak: logs and files kept in %s\n", o_.dir.c_str());
    }
    return faults == 0 ? 0 : 1;
}

SoakRecord* map_record(int fd) {
    void* p = mmap(nullptr, sizeof(SoakRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SoakRecord*>(p);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_options(argc, argv, o)) return 2;
    if (o.role == "run") return Run(o).run();
    if (o.role == "start") return run_start(o);
    SoakRecord* record = o.record_fd >= 0 ? map_record(o.record_fd) : nullptr;
    if (record == nullptr) {
        std::fprintf(stderr, "soak: --role=%s needs the run's record\n", o.role.c_str());
        return 2;
    }
    if (o.role == "client") return Client(o, record).run();
    if (o.role == "check") return Checker(o, record).run();
    std::fprintf(stderr, "soak: unknown role %s\n", o.role.c_str());
    return 2;
}
