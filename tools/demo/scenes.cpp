/*
 * Returns the fixed list of scene recipes, built once on first call as a function-local static.
 */
#include "tools/demo/scenes.h"

const std::vector<const SceneRecipe*>& demo_scenes() {
    static const std::vector<const SceneRecipe*> scenes = {
        &k_recipe_001, &k_recipe_003, &k_recipe_004, &k_recipe_005, &k_recipe_006, &k_recipe_012,
        &k_recipe_019, &k_recipe_024, &k_recipe_031, &k_recipe_084, &k_recipe_086};
    return scenes;
}
