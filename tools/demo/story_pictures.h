// Pictures of the story that no scene render shows: the hermit's map, seen as a close-up, and the
// tool pictures of the tools the heroes make on the way (the jug filled at the ford, the firewood
// split at the hut), which lie in no scene to be rendered from.
#pragma once

#include <string>

#include "tools/demo/demo_output.h"

// `font` lettering the map; without it the map has no names.
void make_story_pictures(DemoOutput& out, const std::string& font);
