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

# Each window run brings up a display and an editor of its own: one of them
# side by side with the rest for every two cores.
windows=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
printf '{"version": {"major": 1, "minor": 0}, "local": [{"window": [{"id": "0", "slots": %d}]}]}\n' \
    "$windows" >build/test/window-slots.json

# Tests that need a display get one from Xvfb.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --test-dir build/test --output-on-failure -j "$jobs" \
    --resource-spec-file "$(pwd)/build/test/window-slots.json" || status=$?
exit $status
