#!/usr/bin/env bash
# Runs every libFuzzer harness for a bounded time, starting from its seed corpus.
# New inputs go to build/fuzz/corpus-<name>, so the committed corpus stays small.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
status=0
for harness in build/fuzz/fuzz/fuzz_*; do
  [ -x "$harness" ] || continue
  case "$harness" in *_replay) continue ;; esac
  name=$(basename "$harness")
  work=build/fuzz/corpus-$name
  mkdir -p "$work" "build/fuzz/artifacts-$name"
  echo "== $name ($seconds s)"
  "$harness" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts-$name/" "$work" "fuzz/corpus/$name" 2>&1 |
    grep -E 'stat::number_of_executed_units|SUMMARY|ERROR|Done' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
exit $status
