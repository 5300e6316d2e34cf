#!/usr/bin/env bash
# Runs the Python package's tests with pytest in the virtual environment VENV
# (made by test.sh). Without one the test is skipped (exit 77), and says so;
# pytest's own statuses pass through, so that no tests at all (5) fails.
# Usage: run_pytest.sh VENV TESTS
set -uo pipefail
venv=$1 tests=$2
if [ ! -x "$venv/bin/python" ]; then
  echo "skipped: no virtual environment in $venv with the package installed (test.sh makes it)"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pexmoor-pytest.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$venv/bin/python" -m pytest -q -p no:cacheprovider "$tests"
