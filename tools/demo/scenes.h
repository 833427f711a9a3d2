// The demo's pre-rendered scenes, one authoring file each.
#pragma once

#include <vector>

#include "tools/demo/demo_scene.h"

extern const SceneRecipe k_recipe_001;
extern const SceneRecipe k_recipe_003;
extern const SceneRecipe k_recipe_004;
extern const SceneRecipe k_recipe_005;
extern const SceneRecipe k_recipe_006;
extern const SceneRecipe k_recipe_012;
extern const SceneRecipe k_recipe_019;
// The old road and its end, where both stories close; Brask's camp.
extern const SceneRecipe k_recipe_024;
extern const SceneRecipe k_recipe_031;
extern const SceneRecipe k_recipe_084;
extern const SceneRecipe k_recipe_086;

// Every scene of the demo, in scene-number order.
const std::vector<const SceneRecipe*>& demo_scenes();
