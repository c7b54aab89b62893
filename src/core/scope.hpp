// Scope guards: a temporary change of a global undone on every way out (an EditorExit included),
// an action run when a scope ends, and a file descriptor that closes itself.
#pragma once

#include <unistd.h>

#include <utility>

// Sets a variable for the rest of the scope and restores its old value when the scope ends.
template <typename T>
class ScopedValue
{
   public:
    ScopedValue(T& var, T value) : var_(var), saved_(var) { var_ = value; }
    explicit ScopedValue(T& var) : var_(var), saved_(var) {}
    ~ScopedValue() { var_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

   private:
    T& var_;
    T saved_;
};

// Runs an action when the scope ends, unless dismissed first.
template <typename F>
class OnScopeEnd
{
   public:
    explicit OnScopeEnd(F action) : action_(std::move(action)) {}
    ~OnScopeEnd()
    {
        if (armed_)
            action_();
    }
    void dismiss() { armed_ = false; }
    OnScopeEnd(const OnScopeEnd&) = delete;
    OnScopeEnd& operator=(const OnScopeEnd&) = delete;

   private:
    F action_;
    bool armed_ = true;
};

// Owns a file descriptor: closed when the owner ends or is given another one.
class UniqueFd
{
   public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held (if any) and takes fd; the result of close (0 when none).
    int reset(int fd = -1)
    {
        int old = std::exchange(fd_, fd);
        return old >= 0 ? ::close(old) : 0;
    }

   private:
    int fd_ = -1;
};
