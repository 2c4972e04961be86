#!/usr/bin/env bash
# Soak: autoplay every mode and location for SOAK_SECONDS game seconds each (default 300)
# with the given redline binary (the sanitizer build under ./test --sanitize --soak). Fails
# on a crash, any sanitizer report, or resident memory growing more than 5 % between the end
# of the first game minute and the end of the run.
set -u
bin=$1
seconds=${SOAK_SECONDS:-300}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for mode in sprint twoway timetrial daily police; do
  for place in suburb desert snow citynight rainy autumn; do
    log="$data/$mode-$place.log"
    "$bin" --headless --autoplay "$mode:$place" --seconds "$seconds" --seed 11 --data-dir "$data/prefs" >"$log" 2>&1
    code=$?
    if [[ $code -eq 2 ]] && grep -q "not in this build yet" "$log"; then
      echo "soak $mode:$place: skipped (mode not built yet)"
      continue
    fi
    if [[ $code -ne 0 ]] || grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; then
      echo "soak $mode:$place: FAILED (exit $code)"
      tail -40 "$log"
      failed=1
      continue
    fi
    line=$(grep '^{"mode"' "$log" | tail -1)
    minute=$(sed -n 's/.*"at_60s":\([0-9.]*\).*/\1/p' <<<"$line")
    end=$(sed -n 's/.*"rss_mb":{[^}]*"end":\([0-9.]*\).*/\1/p' <<<"$line")
    if [[ -n "$minute" && -n "$end" ]] && awk -v a="$minute" -v b="$end" 'BEGIN { exit !(a > 0 && b > a * 1.05) }'; then
      echo "soak $mode:$place: FAILED: memory grew from $minute MB to $end MB"
      failed=1
      continue
    fi
    echo "soak $mode:$place: ok ($line)"
  done
done
exit $failed
