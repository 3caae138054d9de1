// Names of the machine-wide objects of an arm (shared block, arm mutexes, host
// channel), with the optional scope from ZR70_IPC_SCOPE that keeps separate
// sets of arms apart.
#pragma once

#include <string>

namespace zr70::platform {

inline constexpr const char* kScopeVariable = "ZR70_IPC_SCOPE";
inline constexpr int kMaxScopeLength = 32;
inline constexpr int kArmCount = 16;

// The scope from ZR70_IPC_SCOPE: empty when unset or empty. Only [A-Za-z0-9_-],
// at most 32 characters, is accepted, so that a scope can never change a path.
// Returns kOk or kErrScope (out is then cleared).
int ipc_scope(std::string* out);

// True when text is an acceptable scope (the empty scope included).
bool valid_scope(const std::string& text);

// base without a scope; base + "." + scope with one. kOk or kErrScope.
int scoped_name(const char* base, std::string* out);

// "Kinema03" (scoped): the name of the arm's shared block. kErrArgument
// unless arm is 0 to 15.
int block_name(int arm, std::string* out);

// "ArmMutex-02" (scoped): arms 2k and 2k+1 share the mutex of the even number.
int arm_mutex_name(int arm, std::string* out);

// "ZR70ARM3" (scoped): the name of the arm's host channel.
int host_channel_name(int arm, std::string* out);

}  // namespace zr70::platform
