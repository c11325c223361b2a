#pragma once
// A file mask as the image list takes it: patterns separated by ';'
// ("*.bmp;*.dib"), empty ones dropped. Each system matches the patterns its
// own way; the split is the same everywhere, and so is the rule for which
// kinds of picture a mask shows.
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture.h"

namespace wallturn::platform {

// The image list's mask when the settings name none: bitmaps.
inline constexpr std::string_view BitmapMask = "*.bmp";

std::vector<std::string> SplitMask(std::string_view mask);

// The mask stored in the settings as the list takes it. A value that names
// no pattern (empty, or separators only) or that fills a profile read to its
// limit (it may have been cut, and a cut pattern lists the wrong files) is
// taken as if none were stored: BitmapMask. The stored value itself is left
// as it is.
std::string UsableMask(std::string stored);

// The kinds of picture the list shows with `mask`: each kind one of whose
// names ("x.jpg", "x.jpeg", ...) a pattern matches, '*' any run and '?' any
// one character, without regard to ASCII case. "*" and "*.*" show every
// kind; a pattern that matches no picture's name adds none.
picture::Kinds KindsOfMask(std::string_view mask);

// The mask that shows exactly `kinds`: "*.<extension>" for every extension
// of each kind, in the kinds' order ("*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif" for
// bitmaps and JPEG), so that KindsOfMask gives `kinds` back. What the
// Preferences window writes when the kinds ticked change; as long as they
// do not, a mask set by hand stays as it is.
std::string MaskOfKinds(picture::Kinds kinds);

// The dialog patterns of `kinds` ("*.BMP;*.JPG;*.JPEG;..."), every
// extension of each kind, in the kinds' order.
std::string DialogPatterns(picture::Kinds kinds);

} // namespace wallturn::platform
