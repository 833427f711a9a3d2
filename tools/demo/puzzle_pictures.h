// The picture puzzle's picture, cut into its nine tiles in the two forms the game reads:
// "textures/puzzl/RC.tga" (32-bit with alpha, for the 3D device) and "textures/puzzl/256/RC.bmp"
// (8-bit with a palette, black transparent, for the software path), R and C the piece's row and
// column 1..3.
#pragma once

#include "tools/demo/demo_output.h"
#include "tools/demo/painter.h"

// Each tile is a 256x256 texture drawn over a 192-pixel quad; its piece fills the middle half
// (128 texels, 96 pixels on the screen) and the rest is transparent. At the playing spacing of 128
// the pieces stand apart with a gap of 32 pixels; when the tiles slide together to a spacing of 96
// they join into the whole picture.
inline constexpr int k_puzzle_texture = 256;
inline constexpr int k_puzzle_piece = 128;

// The whole picture, three pieces wide and high.
Canvas puzzle_picture();
void make_puzzle_tiles(DemoOutput& out);
