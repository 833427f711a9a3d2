#!/usr/bin/env bash
# The slowest game pass of a whole playthrough of both stories (Tovi's first, then Brask's, with
# the save, quit and load of the tests), on each drawing path, on the full-quality demo data: each
# path played RUNS times, the median of the runs' slowest passes, with the pass's scene. Pass times
# come from vantor-headless --pass-times: the machine's time for each pass's own work.
#   bench/playthrough.sh [BUILD_DIR] [RUNS]
# Needs the demo data in BUILD_DIR/demo (make demo) and python3.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-3}
demo="$build/demo"
[ -f "$demo/data.res" ] || { echo "no demo data in $demo (make demo)" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
e2e="$here/tests/e2e"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

join() { for piece in "$@"; do cat "$e2e/$piece"; echo; done; }
join play_new_game.script story_choose_tovi.script story_tovi_room.script \
  story_tovi_woods.script play_puzzle.script story_save_and_quit.script > "$work/1.script"
join story_load_quick.script story_tovi_home.script story_road_first.script \
  story_brask_camp.script story_brask_woods.script story_save_and_quit.script > "$work/2.script"
join story_load_quick.script story_brask_home.script story_road_second.script > "$work/3.script"

for path in device software; do
  options=()
  [ "$path" = software ] && options=(--device none)
  for run in $(seq "$runs"); do
    game="$work/$path-$run"
    mkdir -p "$game/saves"
    for f in "$demo"/*; do [ "$(basename "$f")" = saves ] || ln -s "$f" "$game/"; done
    "$build/vantor-tool" config set "$game/saves/config.cfg" true_colour=1 clean_exit=1 > /dev/null
    for part in 1 2 3; do
      "$build/vantor-headless" --data "$game" "${options[@]}" --pass-times "$game/times$part.tsv" \
        "$work/$part.script" > "$game/log$part.txt" 2>&1 ||
        { echo "$path run $run part $part failed:" >&2; tail -3 "$game/log$part.txt" >&2; exit 1; }
    done
    cat "$game"/times*.tsv > "$work/$path-$run.tsv"
  done
done

python3 - "$work" "$runs" <<'PY'
import statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def where(scene, minigame):
    what = {1: " (the puzzle)", 2: " (a film)"}.get(minigame, "")
    return ("the menu" if scene < 0 else f"scene {scene}") + what
for path in ("device", "software"):
    slowest, playing, counts, middles = [], [], [], []
    for run in range(1, runs + 1):
        rows = [line.split("\t") for line in open(f"{work}/{path}-{run}.tsv")]
        rows = [(float(ms), int(scene), int(mg)) for _, scene, mg, ms in rows]
        slowest.append(max(rows))
        # Without the passes that load a scene (the scene differs from the pass before).
        playing.append(max(r for r, before in zip(rows[1:], rows) if r[1] == before[1]))
        counts.append(len(rows))
        middles.append(statistics.median(ms for ms, _, _ in rows if _ >= 0))
    for name, found in (("slowest pass", slowest), ("slowest pass within a scene", playing)):
        found.sort()
        ms, scene, mg = found[len(found) // 2]
        print(f"{path}: {name}, median of {runs} runs: {ms:.1f} ms, in {where(scene, mg)} "
              f"(runs: {', '.join(f'{s[0]:.1f}' for s in found)})")
    print(f"{path}: {counts[0]} passes a run; median pass {statistics.median(middles):.2f} ms")
PY
