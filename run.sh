#!/usr/bin/env bash
# Builds everything, packs the sample game data and starts the editor on it;
# "./run.sh briefimp" starts the briefing image importer instead.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
zk3_install_dependencies

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

# A private registry store under build/: the editor reads its folders and the
# main data archive from it, and the user's own configuration is never touched.
root="$(pwd)"
data_archive="$root/build/release/data/zk3.ca"
registry="$root/build/registry.ini"
mkdir -p build/missions build/maps build/install
if [ ! -f "$registry" ]; then
    cat >"$registry.tmp" <<EOF
[Software\\Trovik\\ZK3Editor]
path.missions=text:$root/build/missions
path.maps=text:$root/build/maps
path.install=text:$root/build/install
path.crashlog=text:$root/build/crash.log
video.refresh=dword:ffffffff

[Software\\Trovik\\ZK3Editor\\Paths]
data=text:$data_archive
EOF
    mv "$registry.tmp" "$registry"
fi
export ZK3_REGISTRY="$registry"

# The sample documents go into the editor's folders once: the mission into
# build/missions, the infinite map into build/maps. Later runs keep what the
# user saved over them.
for sample in missions/sample.ca maps/samplemap.ca; do
    if [ ! -f "build/$sample" ] && [ -f "build/release/data/${sample#*/}" ]; then
        cp "build/release/data/${sample#*/}" "build/$sample"
    fi
done

# "./run.sh briefimp" starts the briefing image importer on the editor's
# missions folder.
if [ "${1:-}" = "briefimp" ]; then
    shift
    if ! grep -q '^\[Software\\Trovik\\ZK3Addon\]' "$registry"; then
        printf '\n[Software\\Trovik\\ZK3Addon]\n@class=DATA\npath.missions=text:%s\n' "$root/build/missions" >>"$registry"
    fi
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || { [ -n "${ZK3_HEADLESS:-}" ] && [ "${ZK3_HEADLESS}" != "0" ]; }; then
        echo "No display found, so briefimp cannot open its dialog."
        echo "Run it in a virtual display with:  xvfb-run -a ./run.sh briefimp"
        echo "or without a window on a script:   ./run.sh briefimp --script FILE"
        [ "${1:-}" = "--script" ] || exit 0
    fi
    exec build/release/briefimp/briefimp "$@"
fi

if [ ! -f "$data_archive" ]; then
    echo "The sample game data was not packed: $data_archive is missing." >&2
fi

if [ ! -x build/release/game/editor ]; then
    echo "The editor program was not built: build/release/game/editor is missing." >&2
    exit 1
fi

# Without a display the editor cannot open its window; headless it runs
# without one and shows nothing.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && { [ -z "${ZK3_HEADLESS:-}" ] || [ "${ZK3_HEADLESS}" = "0" ]; }; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the editor cannot open its window."
    echo "Run it headless with:  ZK3_HEADLESS=1 ./run.sh"
    echo "or in a virtual display with:  xvfb-run -a ./run.sh"
    exit 1
fi
# Given no file, the editor opens the sample mission.
if [ "$#" -eq 0 ] && [ -f build/missions/sample.ca ]; then
    set -- "$root/build/missions/sample.ca"
fi
exec build/release/game/editor "$@"
