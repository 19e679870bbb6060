#!/usr/bin/env bash
# Builds the test preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
zk3_install_dependencies

jobs=$(nproc)
# The compiler cache keys on paths relative to the clone, so that a fresh
# clone in another folder reuses what an earlier one compiled.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"

# Tests that need a display get one from Xvfb.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir build/test --output-on-failure -j "$jobs" || status=$?
exit $status
