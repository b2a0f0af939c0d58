#!/usr/bin/env bash
# Builds the benchmarks (Release, -O2) in build/bench and runs them all; each prints one "vantrel ..." line on
# stdout, its checks on stderr. Benchmarks decide nothing: read the figures. After the NPC workload come its
# figures beside the peer's: from VANTREL_PEER_BENCH (a command printing "peer N=... ns_per_npc_step=..."
# lines) where the peer is installed, else the last ones recorded in bench/peer_figures.txt.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DVANTREL_TESTS=OFF -DVANTREL_DESKTOP=ON -DVANTREL_BENCH=ON >/dev/null
cmake --build build/bench --target bench -j"$(nproc)" >&2
ours=$(build/bench/bench/npc_workload)
echo "$ours"
if [[ -n "${VANTREL_PEER_BENCH:-}" ]]; then
  peer=$(bash -c "$VANTREL_PEER_BENCH")
  source="measured now by: $VANTREL_PEER_BENCH"
else
  peer=$(grep '^peer ' bench/peer_figures.txt)
  source="recorded in bench/peer_figures.txt ($(grep -o 'recorded here [0-9-]*' bench/peer_figures.txt))"
fi
echo "# NPC workload beside the peer, $source:"
awk -v peer="$peer" '
  BEGIN { n = split(peer, lines, "\n"); for (i = 1; i <= n; ++i) if (match(lines[i], /N=[0-9]+/)) {
            size = substr(lines[i], RSTART + 2, RLENGTH - 2); match(lines[i], /ns_per_npc_step=[0-9.]+/);
            theirs[size] = substr(lines[i], RSTART + 16, RLENGTH - 16) } }
  /^vantrel N=/ { match($0, /N=[0-9]+/); size = substr($0, RSTART + 2, RLENGTH - 2)
                  match($0, /ns_per_npc_step=[0-9.]+/); mine = substr($0, RSTART + 16, RLENGTH - 16)
                  if (size in theirs) printf "compare N=%s vantrel_ns=%.1f peer_ns=%.1f times_cheaper=%.1f\n", size, mine, theirs[size], theirs[size] / mine
                  else printf "compare N=%s vantrel_ns=%.1f peer_ns=none\n", size, mine }' <<<"$ours"
build/bench/bench/survival_frame
build/bench/bench/scene_load
# Draws offscreen: no display needed.
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/bench/bench/render_frame
