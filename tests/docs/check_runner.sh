#!/usr/bin/env bash
# The docs' command runner against its fixture pages: good.md must pass, and
# broken.md must fail with each of its broken blocks named by its line.
# Usage: check_runner.sh SOURCE BUILD
set -uo pipefail
source=$1 build=$2
runner=$source/scripts/docs_commands.py
here=$source/tests/docs

if ! out=$(python3 "$runner" --source "$source" --build "$build" "$here/good.md" 2>&1); then
  echo "good.md failed:"; echo "$out"; exit 1
fi
case "$out" in
  *"4 blocks run, 1 not run, 0 failed"*) ;;
  *) echo "good.md: not the blocks expected:"; echo "$out"; exit 1 ;;
esac

out=$(python3 "$runner" --source "$source" --build "$build" "$here/broken.md" 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
  echo "broken.md: exit status $status, not 1:"; echo "$out"; exit 1
fi
fault=0
for expected in "broken.md:4: 'echo one' shows otherwise than the page" \
                "broken.md:9: 'pexmoor-sweep --k2 1e5-2e5' exited with 2, not 0" \
                "broken.md:14: 'not run' needs its reason" \
                "broken.md:18: the sh block exited with 1, not 0" \
                "broken.md:24: a fenced block without its language"; do
  if [[ $out != *"FAILED tests/docs/$expected"* ]]; then
    echo "broken.md: missing '$expected'"; fault=1
  fi
done
if [ "$fault" -ne 0 ]; then echo "$out"; exit 1; fi
echo "good.md passes; broken.md fails at each broken block"
