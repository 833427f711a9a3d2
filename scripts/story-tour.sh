#!/usr/bin/env bash
# Visits every place of the demo's two stories in the real game, in a real window under Xvfb with
# SDL's disk driver standing in for a sound card: for each place a save made there by the headless
# runner (at the story stage the place is played at) is loaded with F6 in the running game, the
# window is photographed and the sound the device played is measured.
#   scripts/story-tour.sh [BUILD_DIR] [OUT_DIR]
# Needs xvfb-run, xdotool, ImageMagick's import and python3; the demo data must be in
# BUILD_DIR/demo (make demo). Writes OUT_DIR/NN-hH-sS.png (scene, hero, stage) and prints a line
# per place.
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/story-tour}")
demo="$build/demo"
[ -f "$demo/data.res" ] || { echo "no demo data in $demo (make demo)" >&2; exit 2; }
for tool in xvfb-run xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/saves"
for f in "$demo"/*; do [ "$(basename "$f")" = saves ] || ln -s "$f" "$work/"; done

# scene hero stage: every place of both stories, at a stage it is played at.
places=(
  "86 1 0" "1 0 1" "3 0 1" "19 0 2" "4 0 2" "5 0 2" "6 0 2" "12 0 2" "24 0 4" "84 0 4"
  "31 1 1" "5 1 1" "4 1 1" "3 1 2" "19 1 2" "31 1 3" "24 1 3" "84 1 3"
)

# In the window: the start-up films skipped, the save loaded, a moment to fade in and play.
play_save() {
  local shot=$1 sound=$2
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound" \
    xvfb-run -a -s "-screen 0 640x480x24" bash -c '
      "$0" > vantor.log 2>&1 &
      game=$!
      sleep 3
      for k in 1 2 3 4; do xdotool key space; sleep 0.7; done
      sleep 1
      xdotool key F6
      sleep 5
      import -window root "$1"
      kill $game; wait $game || true' "$build/vantor" "$shot")
}

for p in "${places[@]}"; do
  read -r scene hero stage <<< "$p"
  rm -f "$work/saves/"*.sav
  # Settings after an orderly exit (no options dialog), and a save made in the place.
  printf 'wait 5\nkey SPACE\nwait 40\nkey F5\nwait 2\nquit\n' > "$work/save.script"
  "$build/vantor-headless" --data "$work" --start-scene "$scene" --hero "$hero" \
    "$work/save.script" > /dev/null
  "$build/vantor-tool" save "$work/saves/quick.sav" --set "MainSost=$stage" > /dev/null
  name=$(printf '%02d-h%d-s%d' "$scene" "$hero" "$stage")
  play_save "$out/$name.png" "$work/$name.raw"
  python3 - "$work/$name.raw" "$scene" "$hero" "$stage" "$out/$name.png" <<'PY'
import array, math, sys
raw = array.array('h'); raw.frombytes(open(sys.argv[1], 'rb').read())
last = raw[-44100 * 2 * 4:]  # the last four seconds: the place, after the load
rms = math.sqrt(sum(s * s for s in last) / max(1, len(last))) / 32768
peak = max((abs(s) for s in last), default=0) / 32768
print(f"scene {sys.argv[2]:>2} hero {sys.argv[3]} stage {sys.argv[4]}: {sys.argv[5]}; "
      f"sound {len(raw) / 88200:.1f} s, last 4 s rms {20 * math.log10(max(rms, 1e-9)):.1f} dBFS, "
      f"peak {peak:.2f}")
PY
done
