// Tool pictures of the tools the heroes make on the way (the jug filled at the ford, the firewood
// split at the hut), which lie in no scene to be rendered from: painted, large above the icon, on
// black as the rendered ones.
#pragma once

#include "tools/demo/demo_output.h"

void make_crafted_tool_pictures(DemoOutput& out);
