#pragma once
// One owner for a system handle of any kind (a file descriptor, a directory
// stream, a search handle): closed exactly once, when its owner goes or when
// told, and movable but never copied. Each system says in a small traits
// type what its handle is, what marks none, and how it is closed:
//
//   struct Traits {
//       using Handle = ...;
//       static Handle Invalid();
//       static bool Close(Handle handle); // false when the close reports an error
//   };
#include <utility>

namespace wallturn::platform {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { Close(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle_ = other.Release();
        }
        return *this;
    }

    bool Valid() const { return handle_ != Traits::Invalid(); }
    Handle Get() const { return handle_; }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
    // False when the close reports an error; on some file systems that is
    // where a failed write shows up. Closing nothing succeeds.
    bool Close()
    {
        const Handle handle = Release();
        return handle == Traits::Invalid() || Traits::Close(handle);
    }

private:
    Handle handle_ = Traits::Invalid();
};

} // namespace wallturn::platform
