#!/usr/bin/env bash
# Network faults while the game runs frames: a local server (tools/net_fault_server.py, loopback only) hangs,
# drips, sends 100 MB, garbage, broken status lines, damaged and oversized pictures and redirects to other
# schemes, while vantrel-faults runs the game scene at 60 frames a second and fetches every fault over and over.
# Prints each fault's outcomes, the slowest frame and how long shutting the network down took.
#   tools/net_faults.sh [SECONDS]     (default 30; BIN=path/to/vantrel-faults, default build/release, else build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
bin=${BIN:-}
if [ -z "$bin" ]; then
  for b in build/release/vantrel-faults build/test/vantrel-faults; do [ -x "$b" ] && { bin=$b; break; }; done
fi
[ -n "$bin" ] && [ -x "$bin" ] || { echo "no vantrel-faults: cmake --build build/release --target vantrel-faults" >&2; exit 2; }
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
out=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$out"' EXIT
python3 tools/net_fault_server.py --seconds "$(awk "BEGIN{print $seconds + 60}")" >"$out/server.txt" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q listening "$out/server.txt" && break; sleep 0.1; done
base=$(grep -o 'http://[0-9.:]*' "$out/server.txt" | head -1)
[ -n "$base" ] || { cat "$out/server.txt" >&2; exit 1; }
echo "fault server at $base; $bin runs the game scene for $seconds s"
"$bin" net "$base" "$seconds"
