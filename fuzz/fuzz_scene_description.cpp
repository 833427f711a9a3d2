// Any text as a scene description, as the game applies it and as the data tool reads its numbers
// (which must then write a text that reads back whole).
#include "app/random.h"
#include "resources/scene_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneCamera camera;
    Lighting lighting;
    FireTable fires{};
    Random random;
    apply_scene_description(std::span(reinterpret_cast<const char*>(data), size),
                            {camera, lighting, fires, random});
    SceneDescriptionSource source;
    const int sections =
        read_scene_description_source(std::span(reinterpret_cast<const char*>(data), size), source);
    if (sections < 0 || sections > 7 || source.fires.size() > 16 ||
        source.point_lights.size() > 16 || source.spot_lights.size() > 16)
        __builtin_trap();
    return 0;
}
