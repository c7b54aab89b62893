// Helpers shared by the macro-language modules (exec, script, debug, eval, vars, funcs) and by
// nothing else: the scope guard for temporary changes of a global, and small text helpers.
#pragma once

#include <cstring>

// Restores a variable on every way out of a scope.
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

// Copies at most size - 1 bytes of src into dst and terminates it; returns the length copied.
inline int copy_cut(char* dst, const char* src, int size)
{
    int i = 0;
    while (i < size - 1 && src[i] != '\0') {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = '\0';
    return i;
}

// Appends src to the NUL-terminated dst of size bytes, cutting what does not fit.
inline void append_cut(char* dst, const char* src, int size)
{
    int len = static_cast<int>(std::strlen(dst));
    copy_cut(dst + len, src, size - len);
}
