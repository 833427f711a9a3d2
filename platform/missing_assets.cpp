/*
 * Keeps one process-wide listener with its context and forwards each missing-asset report to it,
 * if one is set.
 */
#include "platform/missing_assets.h"

namespace {

MissingAssetListener g_listener = nullptr;
void* g_context = nullptr;

} // namespace

void set_missing_asset_listener(MissingAssetListener listener, void* context) {
    g_listener = listener;
    g_context = context;
}

void report_missing_asset(std::string_view path) {
    if (g_listener != nullptr) g_listener(g_context, path);
}
