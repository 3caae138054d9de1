// A stand-in for an arm's host and core inside the test process: it binds the arm's host
// channel, creates the arm's block with the version word set, and answers each request signal
// by keeping a copy of the request words, acknowledging, and completing on the channel the
// request belongs to (at once, or when the test releases it). Lets the library's routines be
// checked word for word without a core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/model/block_layout.hpp"
#include "platform/errors.hpp"
#include "platform/futex.hpp"
#include "platform/host_channel.hpp"
#include "platform/names.hpp"
#include "platform/shm.hpp"

namespace zr70::testing {

class StandinPeer {
  public:
    struct Taken {
        RequestBlock request;
        int32_t req_count;
    };

    // Binds arm's channel and creates its block; ok() tells whether both worked.
    StandinPeer(int arm, int32_t axis_count) {
        std::string name;
        if (platform::block_name(arm, &name) != platform::kOk) return;
        if (block_.open(name.c_str(), sizeof(ArmSharedBlock)) != platform::kOk) return;
        store_release(reply().axis_count, axis_count);
        store_release(reply().core_version, 3.0f);
        if (server_.bind(arm) != platform::kOk) return;
        thread_ = std::thread([this] { server_.run([this](int32_t, int32_t) { on_signal(); }); });
        ok_ = true;
    }
    ~StandinPeer() {
        release_all();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
        server_.close();
    }
    StandinPeer(const StandinPeer&) = delete;
    StandinPeer& operator=(const StandinPeer&) = delete;

    bool ok() const { return ok_; }
    ArmSharedBlock& block() const { return *reinterpret_cast<ArmSharedBlock*>(block_.data()); }
    ReplyArea& reply() const { return block().host[0].reply; }
    uint8_t* bytes() const { return block_.data(); }

    // The error word the peer publishes when it completes a request.
    void answer_with(int32_t result) { answer_.store(result); }
    // While held, requests are acknowledged but completed only by release_all().
    void hold_completions(bool hold) { hold_.store(hold); }
    void release_all() {
        std::lock_guard<std::mutex> lock(guard_);
        for (const Pending& p : pending_) complete(p);
        pending_.clear();
    }

    std::vector<Taken> taken() const {
        std::lock_guard<std::mutex> lock(guard_);
        return taken_;
    }
    size_t taken_count() const {
        std::lock_guard<std::mutex> lock(guard_);
        return taken_.size();
    }
    Taken last() const {
        std::lock_guard<std::mutex> lock(guard_);
        return taken_.empty() ? Taken{} : taken_.back();
    }

  private:
    struct Pending {
        bool sub;
    };

    // A request is new when req_count - repost_count has grown (a re-post repeats it).
    void on_signal() {
        ReplyArea& r = reply();
        const int32_t requests = load_acquire(r.req_count) - load_acquire(r.repost_count);
        std::lock_guard<std::mutex> lock(guard_);
        if (requests == seen_) {
            fetch_add_release(r.ack_count, 1);
            return;
        }
        seen_ = requests;
        Taken t;
        std::memcpy(&t.request, &block().host[0].request, sizeof t.request);
        t.req_count = load_acquire(r.req_count);
        taken_.push_back(t);
        const int32_t cls = t.request.cmd_class;
        const int32_t code = t.request.cmd_code;
        const Pending p{cls == 8 || (cls == 1 && (code == 106 || (code >= 94 && code <= 96)))};
        fetch_add_release(r.ack_count, 1);
        if (hold_.load())
            pending_.push_back(p);
        else
            complete(p);
    }

    void complete(const Pending& p) {
        ReplyArea& r = reply();
        store_release(r.result_code, answer_.load());
        // As the core publishes a completion: the counter, then a wake of its sleepers.
        int32_t& counter = p.sub ? r.sub_done_count : r.done_count;
        fetch_add_release(counter, 1);
        platform::futex_wake_all(&counter);
    }

    platform::SharedMemory block_;
    platform::HostChannelServer server_;
    std::thread thread_;
    bool ok_ = false;
    std::atomic<int32_t> answer_{0};
    std::atomic<bool> hold_{false};
    mutable std::mutex guard_;
    int32_t seen_ = 0;
    std::vector<Taken> taken_;
    std::vector<Pending> pending_;
};

}  // namespace zr70::testing
