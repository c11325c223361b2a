#pragma once
// Numbered bitmap names in mixed case ("IMG_0042.bmp", "img_0043.BMP") for
// large generated folders: sorted without regard to case, they stand in the
// order of their numbers, so a test knows every row's name.
#include <cstdio>
#include <string>

namespace wallturn::test {

inline std::string NumberedBitmapName(int number, int digits)
{
    char name[48];
    std::snprintf(name, sizeof name, number % 2 == 0 ? "IMG_%0*d.bmp" : "img_%0*d.BMP", digits, number);
    return name;
}

} // namespace wallturn::test
