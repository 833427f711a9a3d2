// Close-up pictures: things a hero looks at closely, shown centred over the scene until the next
// click (24-bit pictures, at most the screen's size).
#pragma once

#include <string>

#include "tools/demo/demo_output.h"

// The hermit's letter in Brask's camp, "gfx/scr_031/letter.bmp": a sheet of parchment with a few
// words in brown ink, lettered in the demo's font (`font_path`; without a font the sheet stays
// blank); and the hermit's map of the old road, "gfx/scr_019/map.bmp", that he gives Tovi.
void make_closeup_pictures(DemoOutput& out, const std::string& font_path);
