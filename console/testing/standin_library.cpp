// The recording stand-in: a table of thunks, one per routine, each recording
// its call and running the test's handler.
#include "console/testing/standin_library.hpp"

#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace zr70::console::testing {
namespace {

// Table entries are plain function pointers and carry no object, so each thunk finds its library
// through this pointer.
StandInLibrary* active = nullptr;

template <class T>
RecordedArg arg_of(T value) {
    RecordedArg a;
    // Tested before the general pointer case, which would also match const char* and lose the
    // text. A null text is recorded as a pointer with empty text, since a std::string can't be
    // built from null.
    if constexpr (std::is_same_v<T, const char*>) {
        a.pointer = true;
        if (value != nullptr) a.text = value;
    } else if constexpr (std::is_pointer_v<T>) {
        a.pointer = true;
    } else {
        // A double holds every int32_t exactly, so tests can compare recorded integers with ==.
        a.number = static_cast<double>(value);
    }
    return a;
}

template <auto Member, ArmRoutineId Id, class Signature>
struct Thunk;

// Splitting the signature into Args gives Call exactly the type of the table entry it fills.
template <auto Member, ArmRoutineId Id, class... Args>
struct Thunk<Member, Id, int32_t (*)(Args...)> {
    static int32_t Call(Args... args) {
        StandInLibrary& library = StandInLibrary::Active();
        // Recorded before the handler runs, so a handler that reads calls() finds its own call
        // last.
        library.Record(Id, {arg_of(args)...});
        const auto& handler = library.on.*Member;
        return handler ? handler(args...) : library.default_result();
    }
};

ArmRoutines thunks() {
    ArmRoutines r;
// For get_com this assigns r.get_com the Call of a thunk tied to on.get_com, ArmRoutineId::get_com
// and the signature of zr_get_com.
#define ZR70_STANDIN_THUNK(name) \
    r.name = &Thunk<&StandInHandlers::name, ArmRoutineId::name, decltype(&::zr_##name)>::Call;
    ZR70_ARM_ROUTINES(ZR70_STANDIN_THUNK)
#undef ZR70_STANDIN_THUNK
    return r;
}

}  // namespace

const std::string& RecordedCall::Text(std::size_t i) const {
    // Static because the function returns a reference, which must outlive the call when i is past
    // the last argument.
    static const std::string none;
    return i < args.size() ? args[i].text : none;
}

StandInLibrary::StandInLibrary() {
    if (active != nullptr) {
        std::fprintf(stderr, "a second stand-in library while one is installed\n");
        std::abort();
    }
    // Set before the table is swapped, so no thunk can be reached while it is still null; the
    // destructor undoes the two in reverse.
    active = this;
    previous_ = SetArmRoutines(thunks());
}

StandInLibrary::~StandInLibrary() {
    SetArmRoutines(previous_);
    active = nullptr;
}

StandInLibrary& StandInLibrary::Active() {
    if (active == nullptr) {
        std::fprintf(stderr, "a stand-in routine called with no stand-in library installed\n");
        std::abort();
    }
    return *active;
}

// The id indexes the name array directly, so both must keep the same order.
void StandInLibrary::Record(ArmRoutineId id, std::vector<RecordedArg> args) {
    calls_.push_back({kArmRoutineNames[static_cast<std::size_t>(id)], std::move(args)});
}

std::vector<RecordedCall> StandInLibrary::CallsOf(const std::string& routine) const {
    std::vector<RecordedCall> found;
    for (const RecordedCall& c : calls_) {
        if (c.routine == routine) found.push_back(c);
    }
    return found;
}

int32_t StandInLibrary::Count(const std::string& routine) const {
    int32_t n = 0;
    for (const RecordedCall& c : calls_) n += c.routine == routine ? 1 : 0;
    return n;
}

}  // namespace zr70::console::testing
