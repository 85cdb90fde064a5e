#!/bin/sh
# The player in a window under a display (Xvfb when DISPLAY is unset): peak resident memory over a
# 120-frame run and the wall time of a one-frame run (start to first shown frame, plus quitting),
# with the dummy and the real audio driver, with the window's default and with an OpenGL-backed
# window surface asked for through SDL_FRAMEBUFFER_ACCELERATION=1. Three runs each: min / median / max.
# Needs xvfb, time and bc (for measuring only). Usage: bench/window_cost.sh BUILD_DIR
set -eu
build=${1:-build}
player="$build/app/kelo-game"
data=$(mktemp -d)
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :93 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:93
    sleep 1
fi
stats() { sort -n | awk '{v[NR]=$1} END {printf "%s / %s / %s", v[1], v[2], v[3]}'; }
for surface in default opengl; do
    for audio in dummy real; do
        mem="" start=""
        for run in 1 2 3; do
            set --
            [ "$surface" = opengl ] && set -- SDL_FRAMEBUFFER_ACCELERATION=1
            [ "$audio" = dummy ] && set -- "$@" SDL_AUDIODRIVER=dummy
            mem="$mem $(env "$@" /usr/bin/time -f %M "$player" --frames 120 --data-dir "$data" 2>&1 >/dev/null | tail -1)"
            start="$start $(env "$@" /usr/bin/time -f %e "$player" --frames 1 --data-dir "$data" 2>&1 >/dev/null | tail -1)"
        done
        echo "surface=$surface audio=$audio: peak RSS MB $(for m in $mem; do echo "$m / 1024" | bc; done | stats);" \
            "one-frame run s $(for s in $start; do echo "$s"; done | stats)"
    done
done
[ -n "$xvfb" ] && kill "$xvfb"
rm -rf "$data"
