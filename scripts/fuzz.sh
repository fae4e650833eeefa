#!/usr/bin/env bash
# Fuzzes the movie engine for a while (seconds, default 600): seeds are our
# own movies in fuzz/corpus plus the conformance movies beside the project.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
work=$root/build/fuzz/work
mkdir -p "$work/corpus" "$work/seeds"
if [ -d "$root/../shared/conformance" ]; then
  find "$root/../shared/conformance" -name test.swf | while read -r f; do
    cp "$f" "$work/seeds/$(basename "$(dirname "$f")").swf"
  done
fi
cd "$work"
exec "$root/build/fuzz/bin/swf_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$work/corpus" "$root/fuzz/corpus" "$work/seeds"
