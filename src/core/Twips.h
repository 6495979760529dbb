#pragma once

// Window layouts are given in twips, as the original window definitions store them: 1/1440 inch,
// so 15 twips to a pixel at 96 dots per inch.
namespace Twips {
inline constexpr int PerPixel = 15;

// Pixels of `twips`, the fraction dropped, as every window of the program was laid out.
constexpr int px(int twips) {
    return twips / PerPixel;
}
} // namespace Twips
