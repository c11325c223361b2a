#pragma once
// The one reader of picture files and its one verdict: the preview, the
// check before every desktop change and the desktops that draw the picture
// all come here, so that what previews is what applies and what one refuses
// all refuse, for the same reason.
//
// A picture is read once, front to back, row by row, and written straight
// into the size the caller asks for: area-averaged where it shrinks,
// pixel-exact (nearest) or bilinear where it grows, as asked. No full-size copy exists unless the
// caller asks for the full size; memory is the output plus a few rows,
// whatever the file's header claims.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/byte_source.h"

namespace wallturn::picture {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels as 0xFFRRGGBB words, the top row first, each row `width` words
// long. Every pixel is opaque: a file's alpha is not shown (why: where the
// bitmap decoder reads the colour masks).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// How a side that grows is filled in.
enum class Enlarging {
    Nearest,  // each pixel repeated: a small picture shows its pixels (the preview)
    Bilinear, // each pixel between the two nearest of the picture, weighted by
              // distance, so that a wallpaper enlarged to the screen is smooth
};

// The picture scaled to `scaledTo`, of which only the part `keep` (within
// `scaledTo`) is written. A side that shrinks is always area-averaged.
struct Request {
    Size scaledTo;
    Rect keep;
    Enlarging enlarging = Enlarging::Nearest;
};
// All of the picture at `size`.
Request WholeAt(Size size);

// The kinds of picture file the reader knows.
enum class Kind : unsigned {
    Bitmap = 1u << 0,
    Jpeg = 1u << 1,
    Png = 1u << 2,
    WebP = 1u << 3,
};

// The kinds a caller shows. A file is read only when its name names one of
// them (its extension) and its content is one of them; the content alone
// chooses the decoder, so a ".bmp" that holds a JPEG is a picture exactly
// when JPEG is among them.
class Kinds {
public:
    constexpr Kinds() = default;
    constexpr Kinds(Kind kind) : bits_(static_cast<unsigned>(kind)) {} // a set of one
    constexpr bool Has(Kind kind) const { return (bits_ & static_cast<unsigned>(kind)) != 0; }
    friend constexpr Kinds operator|(Kinds a, Kinds b) { return Kinds(a.bits_ | b.bits_); }
    friend constexpr bool operator==(Kinds, Kinds) = default;

private:
    constexpr explicit Kinds(unsigned bits) : bits_(bits) {}
    unsigned bits_ = 0;
};
constexpr Kinds operator|(Kind a, Kind b) { return Kinds(a) | Kinds(b); }
// What the program shows unless told otherwise: bitmaps.
inline constexpr Kinds BitmapsOnly = Kind::Bitmap;
inline constexpr Kinds AllKinds = Kind::Bitmap | Kind::Jpeg | Kind::Png | Kind::WebP;

// Every kind, in the order the kinds are offered to the user.
inline constexpr Kind EveryKind[] = {Kind::Bitmap, Kind::Jpeg, Kind::Png, Kind::WebP};

// The kind a lower-cased extension names, if any ("jpg", "png", ...).
std::optional<Kind> KindOfExtension(std::string_view extension);
// The lower-cased extensions that name `kind`, its usual one first.
std::span<const std::string_view> ExtensionsOf(Kind kind);

// Why a file is or is not a picture.
enum class Verdict {
    Picture,
    Empty,            // 0 bytes: nothing to show, nothing wrong
    UnknownExtension, // the name is not of a kind of file the caller shows
    CannotOpen,       // missing, not allowed, or not a regular file
    TooShort,         // ends inside the file header
    NotAPicture,      // anything else a picture file may not be
};

struct Reading {
    Verdict verdict = Verdict::NotAPicture;
    std::string extension; // lower case, for UnknownExtension
    Size size;             // the picture's own, for Picture
    Pixels pixels;         // as requested, for Picture
    Kind kind = Kind::Bitmap; // what its content is, for Picture
    // Its EXIF orientation turns what the file stores (the reader shows it
    // upright), for Picture.
    bool turned = false;
    // Why the reader could not judge the file at all, for NotAPicture: what
    // it needs for the file's kind could not be had (its decoders' module).
    std::string problem;
};

// Chooses what to write once the picture's own size is known; nothing
// reads the picture through without writing any pixel.
using Sizing = std::function<std::optional<Request>(Size own)>;

namespace detail {
class FormatDecoder;
class StoppableSource;
}

// A picture file opened and its headers judged, its pixels not yet read:
// for a caller that reads them later (the verdict is final only once they
// are read, see Read).
class PictureFile {
public:
    // Opens `path` as Read does and judges what is there before the pixels.
    static PictureFile Open(const std::string& path, std::string_view delimiters, Kinds shown = BitmapsOnly);
    PictureFile(PictureFile&&) noexcept;
    PictureFile& operator=(PictureFile&&) noexcept;
    ~PictureFile();

    // Picture unless the name, the file or its headers already say no.
    Verdict Judged() const { return reading_.verdict; }
    const std::string& Extension() const { return reading_.extension; }
    Size OwnSize() const { return reading_.size; }
    // Reads the pixels (once) and gives the final verdict. `stopped`, when
    // given, is asked before each piece of the file is read, on the thread
    // that reads: once it answers true the file reads as if it ended there,
    // so that a reading nobody waits for any more ends soon (with a verdict
    // and pixels that mean nothing).
    Reading Read(const Sizing& sizing, const std::function<bool()>& stopped = {});

private:
    PictureFile();

    Reading reading_;
    std::unique_ptr<detail::StoppableSource> file_;
    std::unique_ptr<detail::FormatDecoder> decoder_;
};

// The verdict. Opens `path` without blocking, refuses anything but a regular
// file before reading a byte, reads the picture through and writes what
// `sizing` asks. `delimiters` are the characters that end a directory part
// of a path; a "." before one of them starts no extension. Only the kinds
// `shown` are read.
Reading Read(const std::string& path, std::string_view delimiters, const Sizing& sizing, Kinds shown = BitmapsOnly);
// The same for a file already opened (its name already checked).
Reading Read(ByteSource& file, const Sizing& sizing, Kinds shown = BitmapsOnly);

// The lower-cased extension of `path`: what follows its last ".", unless a
// delimiter comes after that.
std::string LowerExtension(std::string_view path, std::string_view delimiters);

} // namespace wallturn::picture
