#!/usr/bin/env bash
# A long monkey run under AddressSanitizer and UndefinedBehaviorSanitizer: PASSES passes in all,
# shared out over every scene of the demo and a start from the main menu, on both drawing paths.
# Each run prints its figures (passes, scenes, resident memory after the warm-up, peak, end); the
# soak fails on the first run that crashes, hangs, reports or grows.
#
# usage: soak.sh BUILD DEMO_DIR PASSES
set -euo pipefail

build=$1
demo=$2
passes=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The game folder: the demo linked in, with a saves folder of its own for the quick saves.
mkdir -p "$work/game/saves"
for f in "$demo"/*; do
    [ "$(basename "$f")" = saves ] || ln -s "$(realpath "$f")" "$work/game/"
done

# The scenes are the demo's scene descriptions.
scenes=$("$build/vantor-tool" res list "$demo/data.res" |
    sed -n 's|.*"data/scr_\([0-9][0-9][0-9]\)\.txt".*|\1|p' | sed 's/^0*//')
starts=(menu $scenes)
share=$((passes / (${#starts[@]} * 2)))
echo "soak: $passes passes, $share a run, starts: ${starts[*]}, paths full and none"

for device in full none; do
    for start in "${starts[@]}"; do
        options=(--monkey "$share" --seed "$RANDOM" --device "$device")
        [ "$start" = menu ] || options+=(--start-scene "$start" --hero $((start % 2)))
        echo "== ${options[*]}"
        "$build/vantor-headless" --data "$work/game" "${options[@]}" | grep '^monkey:'
    done
done
echo "soak: passed"
