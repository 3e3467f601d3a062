#!/usr/bin/env bash
# Runs every benchmark with repetitions and reports medians.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/default/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
       --benchmark_display_aggregates_only=true "$@" | grep -E 'median|Benchmark|---' || true
done
