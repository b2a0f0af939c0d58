#!/usr/bin/env bash
# Reruns every content generator into a copy of content/ and fails on any difference from the committed files
# (a changed, missing or extra file), so generated content never drifts from its generator. ./test runs it.
# A new generator goes in the list below, and its files in content/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
export PYTHONDONTWRITEBYTECODE=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -a content "$tmp/content"
out="$tmp/content"
run() {
  if ! "$@" >"$tmp/log" 2>&1; then
    cat "$tmp/log" >&2
    echo "check_generated: failed: $*" >&2
    exit 1
  fi
}
# make_world first: make_enemies stands its flyers and posts on the world's height fields.
run python3 tools/make_world.py --content "$out"
run python3 tools/make_enemies.py --content "$out"
run python3 tools/make_cast.py --content "$out"
run python3 tools/make_allies.py --content "$out"
run python3 tools/make_creature_content.py --content "$out"
run python3 tools/make_player_content.py --content "$out"
run python3 tools/make_hud.py --content "$out"
run python3 tools/make_screens.py --content "$out"
run python3 tools/make_demo_scene.py --content "$out"
run python3 tools/make_sounds.py --out "$out/sound"
# The campaign last: it writes into the game scene through the authoring tool (VANTREL_AUTHOR_BIN, which CTest
# sets to the build's vantrel-author).
if [ -n "${VANTREL_AUTHOR_BIN:-}" ]; then
  run python3 tools/make_campaign.py --content "$out" --author "$VANTREL_AUTHOR_BIN"
else
  echo "check_generated: VANTREL_AUTHOR_BIN is not set: the campaign is not rerun" >&2
fi
# The game lists no folder at run time: a folder it walks has an index.txt, which must name exactly the files
# the folder holds (a file added by hand and left out of its generator's index would never load).
while IFS= read -r -d '' index; do
  folder=$(dirname "$index")
  if ! diff <(find "$folder" -maxdepth 1 -type f ! -name index.txt -printf '%f\n' | LC_ALL=C sort) \
            <(LC_ALL=C sort "$index") >"$tmp/index-diff"; then
    sed "s#^<#< in ${folder#content/}/ but not in its index:#; s#^>#> in ${folder#content/}/index.txt but not in the folder:#" \
      "$tmp/index-diff" | grep '^[<>]' >&2
    echo "check_generated: ${folder#content/}/index.txt does not list the folder's files; rerun its generator" >&2
    exit 1
  fi
done < <(find content -name index.txt -print0)
if ! diff -r -q content "$out" >"$tmp/diff"; then
  sed "s#$out#(generated)#g" "$tmp/diff" >&2
  echo "check_generated: the committed content differs from what its generators write; rerun them" >&2
  exit 1
fi
echo "check_generated: every generated file matches its generator"
