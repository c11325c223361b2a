#include <windows.h>

#include <algorithm>

#include "picture/file_source.h"
#include "picture/limits.h"

namespace wallturn::picture {
namespace {

class Win32File final : public ByteSource {
public:
    Win32File(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~Win32File() override { CloseHandle(handle_); }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    std::uint64_t Size() const override { return size_; }

    std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override
    {
        std::size_t copied = 0;
        while (copied < into.size() && offset + copied < size_) {
            // ReadFile counts in a DWORD, so one call is capped at 1 GiB and the loop fetches any
            // rest.
            const auto wanted = static_cast<DWORD>(
                std::min<std::uint64_t>({into.size() - copied, size_ - offset - copied, 1u << 30}));
            // The offset goes with each read, so two threads may read at
            // once: the system takes the reads on this synchronous handle in
            // turn, each at its own offset.
            OVERLAPPED at{};
            const std::uint64_t position = offset + copied;
            at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            DWORD got = 0;
            // A failure or the end of the file stops here; the caller sees just a short count.
            if (!ReadFile(handle_, into.data() + copied, wanted, &got, &at) || got == 0) break;
            copied += got;
        }
        return copied;
    }

private:
    HANDLE handle_;
    std::uint64_t size_;
};

} // namespace

OpenedFile OpenFile(const std::string& path)
{
    // Others may read the file meanwhile (a viewer, the desktop), not
    // change it. A directory does not open without backup semantics; a pipe
    // or a device opens and is told apart by its type before any read.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The failed open does not tell a directory from a missing or locked file, so the
        // attributes are asked to choose the failure reported.
        const DWORD attributes = GetFileAttributesA(path.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return {nullptr, folder ? OpenFailure::NotRegularFile : OpenFailure::CannotOpen};
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return {nullptr, OpenFailure::NotRegularFile};
    }
    LARGE_INTEGER size{};
    // QuadPart is signed; a negative value would turn huge in the unsigned comparison below.
    if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
        CloseHandle(handle);
        return {nullptr, OpenFailure::CannotOpen};
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > MaxFileBytes) {
        CloseHandle(handle);
        return {nullptr, OpenFailure::TooLarge};
    }
    return {std::make_unique<Win32File>(handle, static_cast<std::uint64_t>(size.QuadPart)), OpenFailure::None};
}

} // namespace wallturn::picture
