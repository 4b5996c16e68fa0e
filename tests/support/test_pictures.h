#pragma once

// Small pictures made in code for the tests and the development service: a PNG of a given size, filled
// with a soft diagonal blend between two colours, so that no binary file has to sit in the tree.

#include <cstdint>
#include <string>

namespace velmora::testing {

struct PictureColours {
  std::uint32_t from = 0x4F6BEDu;  // 0xRRGGBB at the top left
  std::uint32_t to = 0x9B5DE5u;    // at the bottom right
};

// The bytes of a PNG file of `width` by `height` pixels.
std::string pngPicture(int width, int height, PictureColours colours = {});

}  // namespace velmora::testing
