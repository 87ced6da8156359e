#pragma once
// A flag set for the rest of a scope.

namespace qv {

// Sets a flag for the rest of a scope; the flag's former value comes back when the scope ends.
struct FlagScope {
    explicit FlagScope(bool& Flag) : flag(Flag), saved(Flag) { flag = true; }
    ~FlagScope() { flag = saved; }
    bool& flag;
    bool saved;
};

}  // namespace qv
