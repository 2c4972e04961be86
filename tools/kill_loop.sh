#!/usr/bin/env bash
# Durability loop: N autoplay runs on one save folder, each killed with SIGKILL at a random
# moment (half of them anywhere in the run, half close to the moment the run banks its coins),
# and after each the save folder is opened as the game's next start would open it.
#   tools/kill_loop.sh REDLINE PROBE [N]      (N: 200; KILL_LOOP_SEED seeds the kill times)
# REDLINE is the game, PROBE the redline_prefs_probe tool. Every run is the same replayable
# run (the same seed), so it banks the same coins X: after each kill the balance must have
# grown by exactly 0 or X. It fails on any of:
#   lost     the balance went down, or a run that finished and said it saved left it unchanged
#   doubled  the balance grew by more than one run's X
#   corrupt  the start after a kill reported damage or trouble, or the balance grew by an
#            amount that is neither 0 nor X
set -u
bin=$1
probe=$2
runs=${3:-200}
RANDOM=${KILL_LOOP_SEED:-$$}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run=(--headless --autoplay sprint:rainy --seconds 120 --seed 7)

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
field() { sed -n "s/.*\"$1\":\([-0-9a-z.]*\).*/\1/p" <<<"$2"; }
coins_in() {
  local line
  line=$("$probe" "$1")
  if [[ $(field opened "$line") != true ]]; then echo "probe failed: $line" >&2; return 1; fi
  problems=$(sed -n 's/.*"problems":\[\(.*\)\]}$/\1/p' <<<"$line")
  field totalMoney "$line"
}
# A random whole number in [0, n).
random_below() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }

# The reference: a finished run on a folder that has had one run already (so that the first
# run's start-up writes are behind it), timed to its end and to the moment its coins are banked
# (the first write to the store's log: the log starts empty at each start).
ref="$work/reference"
"$bin" "${run[@]}" --data-dir "$ref" >"$work/ref.log" 2>&1 || { echo "kill loop: the reference run failed"; cat "$work/ref.log"; exit 1; }
income=$(field coins_banked "$(grep '^{"mode"' "$work/ref.log")")
[[ -n "$income" && "$income" -gt 0 ]] || { echo "kill loop: the reference run banked nothing"; cat "$work/ref.log"; exit 1; }
wal="$ref/prefs.sqlite3-wal"
start=$(now_ms)
"$bin" "${run[@]}" --data-dir "$ref" >"$work/ref2.log" 2>&1 &
pid=$!
bank_ms=""
while kill -0 "$pid" 2>/dev/null; do
  if [[ -z "$bank_ms" && $(stat -c '%s' "$wal" 2>/dev/null || echo 0) -gt 0 ]]; then
    bank_ms=$(( $(now_ms) - start ))
  fi
done
wait "$pid"
life_ms=$(( $(now_ms) - start ))
bank_ms=${bank_ms:-$(( life_ms / 2 ))}
window_ms=60  # either side of the bank: the commits and the backup copy happen in there

data="$work/prefs"
coins=0
lost=0 doubled=0 corrupt=0 killed=0 before_bank=0 after_bank=0 finished=0
for ((i = 1; i <= runs; ++i)); do
  if ((i % 2)); then
    delay=$(random_below "$life_ms")
  else
    delay=$(( bank_ms - window_ms + $(random_below $(( 2 * window_ms ))) ))
    ((delay < 0)) && delay=0
  fi
  log="$work/run.log"
  "$bin" "${run[@]}" --data-dir "$data" >"$log" 2>&1 &
  pid=$!
  sleep "$(awk -v ms="$delay" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -KILL "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  code=$?
  said_saved=false
  if ((code == 137)); then
    ((++killed))
  else
    ((++finished))
    [[ $(field saved "$(grep '^{"mode"' "$log" | tail -1)") == true ]] && said_saved=true
    if ((code != 0)); then
      echo "kill loop: run $i exited $code"
      tail -20 "$log"
      ((++corrupt))
    fi
  fi
  problems=""
  now=$(coins_in "$data") || { ((++corrupt)); continue; }
  delta=$(( now - coins ))
  verdict=ok
  if [[ -n "$problems" ]]; then
    verdict=corrupt
  elif ((delta < 0)); then
    verdict=lost
  elif ((delta > income)); then
    verdict=doubled
  elif ((delta != 0 && delta != income)); then
    verdict=corrupt
  elif [[ $said_saved == true ]] && ((delta != income)); then
    verdict=lost
  fi
  case $verdict in
    lost) ((++lost)) ;;
    doubled) ((++doubled)) ;;
    corrupt) ((++corrupt)) ;;
  esac
  if ((code == 137)); then
    ((delta == 0)) && ((++before_bank))
    ((delta == income)) && ((++after_bank))
  fi
  if [[ $verdict != ok ]]; then
    echo "kill loop: run $i ($verdict): killed after $delay ms (exit $code), coins $coins -> $now${problems:+, start said: $problems}"
  fi
  coins=$now
done
echo "kill loop: $runs runs of $income coins (a run lives ${life_ms} ms, banks at ~${bank_ms} ms): $killed killed" \
  "($before_bank before the bank, $after_bank after), $finished finished; lost $lost, doubled $doubled, corrupt $corrupt;" \
  "final balance $coins"
((lost + doubled + corrupt == 0))
