#!/usr/bin/env bash
# Builds everything, packs the sample game data and starts the editor on it.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
zk3_install_dependencies

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

if [ ! -x build/release/game/editor ]; then
    echo "Built: the archive library (build/release/archive/libzk3archive.so) and archive-tool."
    echo "The editor program is not part of the build yet."
    exit 0
fi
exec build/release/game/editor "$@"
