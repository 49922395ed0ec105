#!/bin/sh
# The long run of the table store's kill loop: stations killed at random
# points of bookings, changes, delete marks, pack, zap and reindex on the
# passenger list with its seven indexes, each kill followed by a check of
# every index against the table, of committed bookings and of the numbers
# drawn. The test suite runs a few hundred kills; this runs thousands.
#
#   tests/tools/kill_loop.sh [BUILD_DIR] [KILLS] [RUNS]
#
# RUNS runs of KILLS kills each, with different seeds; prints per run the
# kills, the rounds with a problem and the time taken.
set -eu
build=${1:-build}
kills=${2:-1000}
runs=${3:-3}
bin="$build/tests/core/pelora_core_tests"
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 2; }
failed=0
i=1
while [ "$i" -le "$runs" ]; do
  seed=$((20261214 + i))
  start=$(date +%s.%N)
  log="/tmp/kill_loop.$$.$i.log"
  if PELORA_KILL_ROUNDS=$kills PELORA_KILL_SEED=$seed "$bin" \
      --gtest_filter='StoreCrash.KillLoop*' > "$log" 2>&1; then
    ok=1
  else
    ok=0
    failed=1
  fi
  result=$(sed -n 's/^kill loop: //p' "$log")
  [ "$ok" -eq 1 ] || result="FAILED: ${result:-no result}; log in $log"
  end=$(date +%s.%N)
  printf 'run %d seed %d: %s, %s s\n' "$i" "$seed" "$result" \
    "$(awk "BEGIN { printf \"%.1f\", $end - $start }")"
  [ "$ok" -eq 1 ] && rm -f "$log"
  i=$((i + 1))
done
exit "$failed"
