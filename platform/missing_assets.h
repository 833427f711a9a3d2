// A report of every asset the game asked for and found neither loose nor in an archive. The game
// carries on without such an asset (a blank picture, a silent sound), so a missing file is easy to
// overlook; a tool that wants to know installs a listener. Without one a report costs nothing.
#pragma once

#include <string_view>

using MissingAssetListener = void (*)(void* context, std::string_view path);

// Replace the listener (null: none). The game calls reports on its main thread only.
void set_missing_asset_listener(MissingAssetListener listener, void* context);
void report_missing_asset(std::string_view path);
