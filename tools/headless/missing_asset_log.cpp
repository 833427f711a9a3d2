/*
 * Collects each missing-asset report from the platform's listener and tags it with the scene
 * current at that moment. Entries keep their first-seen order in a vector, and a set of (scene,
 * path) pairs rejects repeats. attach installs the listener, and the destructor removes it.
 */
#include "tools/headless/missing_asset_log.h"

#include <cstdio>

#include "app/game.h"
#include "platform/missing_assets.h"

MissingAssetLog::~MissingAssetLog() {
    set_missing_asset_listener(nullptr, nullptr);
}

void MissingAssetLog::attach() {
    set_missing_asset_listener(&MissingAssetLog::heard, this);
}

void MissingAssetLog::heard(void* self, std::string_view path) {
    auto& log = *static_cast<MissingAssetLog*>(self);
    std::pair<int32_t, std::string> entry{log.game_.story.current_scene, std::string(path)};
    // Duplicates are judged by the whole pair, so the same path missed in two scenes gives two
    // lines.
    if (log.seen_.insert(entry).second) log.entries_.push_back(std::move(entry));
}

bool MissingAssetLog::write(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    for (const auto& [scene, asset] : entries_) std::fprintf(f, "%d\t%s\n", scene, asset.c_str());
    return std::fclose(f) == 0;
}
