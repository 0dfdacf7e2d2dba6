// The outcome of a library operation that can fail for reasons the user
// should hear: success (with a value), or the reason in words, ready to be
// shown after "Problem loading font 'x': ".  Openers, loaders, whole-file
// reading and file replacement all report through these two types.
//
//   BdfResult<BdfFontPtr> r = bdfLoadPkGfFont(bytes, ...);
//   if (!r) return show(r.error());
//   BdfFontPtr font = r.take();
#pragma once

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

// The reason of a failure; converts into any BdfResult and into BdfStatus,
// so that `return bdfFailure("truncated header");` fits every operation.
struct BdfFailure {
    std::string reason;
};

// A failure with this reason (never empty: an empty one reads "failed").
inline BdfFailure bdfFailure(std::string reason) {
    if (reason.empty()) reason = "failed";
    return BdfFailure{std::move(reason)};
}

// The failure of a write that has just failed: the system's reason
// (errno), or "write error" when it gave none.
inline BdfFailure bdfWriteFailure() {
    return bdfFailure(errno ? std::strerror(errno) : "write error");
}

// Success or a reason, for operations without a value.
class [[nodiscard]] BdfStatus {
public:
    BdfStatus() = default;  // success
    BdfStatus(BdfFailure failure) : error_(std::move(failure.reason)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // The reason of a failure; empty on success.
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool ok_ = true;
};

// A value, or the reason there is none.
template <class T>
class [[nodiscard]] BdfResult {
public:
    BdfResult(T value) : value_(std::move(value)) {}
    BdfResult(BdfFailure failure) : error_(std::move(failure.reason)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

    // The value; only on success.
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // Moves the value out; on a failure a value-initialised T (a null
    // pointer, an empty vector).
    T take() { return value_ ? std::move(*value_) : T(); }

    // The outcome without the value.
    BdfStatus status() const { return ok() ? BdfStatus() : BdfStatus(BdfFailure{error_}); }

private:
    std::optional<T> value_;
    std::string error_;
};
