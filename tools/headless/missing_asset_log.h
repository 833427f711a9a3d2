// The assets a run asked for and could not find, each once per scene it was asked for in: what a
// content author checks a scene against (an empty list means every file the scene names exists).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct Game;

class MissingAssetLog {
public:
    explicit MissingAssetLog(const Game& game) : game_(game) {}
    ~MissingAssetLog();
    MissingAssetLog(const MissingAssetLog&) = delete;
    MissingAssetLog& operator=(const MissingAssetLog&) = delete;

    // Start listening to the game's reports.
    void attach();
    // One line a missing asset, "scene<TAB>path" in the order they were first asked for (scene -1:
    // outside any scene, the menu or the start-up). False when the file cannot be written.
    bool write(const std::string& path) const;

private:
    static void heard(void* self, std::string_view path);

    const Game& game_;
    std::vector<std::pair<int32_t, std::string>> entries_;
    std::set<std::pair<int32_t, std::string>> seen_;
};
