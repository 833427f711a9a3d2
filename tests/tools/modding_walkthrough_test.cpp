// The modder's walk-through on the demo data: take a scene picture and a dialogue line out of
// data.res, change them, make them into game files again, pack the archive, and play: the
// screenshot shows the new picture and the subtitle the new line.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/e2e/demo_folder.h"
#include "tests/e2e/headless_run.h"
#include "tests/tools/tool_run.h"
#include "tools/common/png_image.h"

namespace fs = std::filesystem;

namespace {

// Hero choice, Tovi's film skipped, his room: he wakes saying line 13 of data/dialog.txt.
constexpr const char* k_script = R"(wait 5
move 400 200
until actors.0.state == 10 max 400
click 400 200
until current_scene == 1 max 40
key SPACE
until subtitle_length > 0 max 400
expect last_dialogue_line == 13
expect subtitle_text == "Un mod a parlé, enfin."
screenshot shot.png
)";

// The painted square, in the room's empty black corner.
constexpr int k_x0 = 20, k_y0 = 20, k_x1 = 120, k_y1 = 100;

// Changes the tool's working folder for the test's life.
struct InFolder {
    fs::path previous = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(previous); }
};

} // namespace

TEST(ModdingWalkthrough, ScenePictureAndDialogueLineFromDataResBackIntoTheGame) {
    const fs::path demo = demo_data_dir();
    ASSERT_TRUE(fs::exists(demo / "data.res")) << "no demo data in " << demo;
    const fs::path work = fs::path(VANTOR_BINARY_DIR) / "play" / "ModdingWalkthrough";
    fs::remove_all(work);
    fs::create_directories(work / "game" / "saves");
    for (const auto& entry : fs::directory_iterator(demo))
        if (entry.path().filename() != "saves" && entry.path().filename() != "data.res")
            fs::create_symlink(entry.path(), work / "game" / entry.path().filename());
    InFolder in(work);

    ASSERT_EQ(tool("res extract '" + (demo / "data.res").string() + "' --to mod").status, 0);
    ASSERT_EQ(tool("picture mod/data/scr_001.tif --png scene.png").status, 0);
    RgbImage scene;
    ASSERT_TRUE(read_png("scene.png", scene));
    for (int y = k_y0; y < k_y1; ++y)
        for (int x = k_x0; x < k_x1; ++x) {
            uint8_t* p = scene.rgb.data() + (static_cast<size_t>(y) * scene.width + x) * 3;
            p[0] = 255, p[1] = 0, p[2] = 255;
        }
    ASSERT_TRUE(write_png("scene.png", scene));
    std::string err;
    ASSERT_EQ(tool("picture scene.png --to mod/data/scr_001.tif", &err).status, 0) << err;

    ASSERT_EQ(tool("table mod/data/dialog.txt --text lines.txt").status, 0);
    std::ifstream lines_in("lines.txt");
    std::string text, line;
    while (std::getline(lines_in, line))
        text += (line.rfind("13 ", 0) == 0 ? "13 Un mod a parlé, enfin." : line) + "\n";
    std::ofstream("lines.txt") << text;
    ASSERT_EQ(tool("table lines.txt --to mod/data/dialog.txt", &err).status, 0) << err;

    ASSERT_EQ(tool("res pack game/data.res mod/data", &err).status, 0) << err;

    std::ofstream(work / "walkthrough.script") << k_script;
    const RunResult run = run_headless(work / "game", (work / "walkthrough.script").string(),
                                       "--start-scene 86 --hero 1");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    RgbImage shot;
    ASSERT_TRUE(read_png((work / "game" / "shot.png").string(), shot));
    int magenta = 0;
    for (int y = k_y0 + 4; y < k_y1 - 4; ++y)
        for (int x = k_x0 + 4; x < k_x1 - 4; ++x) {
            const uint8_t* p = shot.rgb.data() + (static_cast<size_t>(y) * shot.width + x) * 3;
            magenta += p[0] > 200 && p[1] < 60 && p[2] > 200;
        }
    EXPECT_EQ(magenta, (k_x1 - k_x0 - 8) * (k_y1 - k_y0 - 8)) << "the new picture is shown";
}
