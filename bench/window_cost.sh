#!/bin/sh
# The player in a window under a display (Xvfb when DISPLAY is unset).
#
# Start-up and exit, with the machine's own sound driver (none on a machine without a sound device)
# and with SDL's dummy one: over RUNS one-frame runs (default 15), the time from starting the
# program to its first frame on the screen, and from starting it to its exit, min / median / max in
# milliseconds. The first frame on the screen is the first return of SDL_UpdateWindowSurface, seen
# through a small preloaded library built here with cc.
#
# Memory: peak resident memory over a 120-frame run and the wall time of a one-frame run, with the
# dummy and the machine's audio driver, with the window's default and with an OpenGL-backed window
# surface asked for through SDL_FRAMEBUFFER_ACCELERATION=1. Three runs each: min / median / max.
#
# Needs xvfb, time, bc and cc (for measuring only). Usage: bench/window_cost.sh BUILD_DIR [RUNS]
set -eu
build=${1:-build}
runs=${2:-15}
player="$build/app/kelo-game"
data=$(mktemp -d)
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
    Xvfb :93 -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:93
    sleep 1
fi

# Writes the wall clock (ns) into $KELO_MARK_FILE when the first frame reaches the window.
cat >"$data/mark.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    static int marked;
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int r = real(window);
    const char* file = getenv("KELO_MARK_FILE");
    if (!marked && file) {
        marked = 1;
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        FILE* f = fopen(file, "w");
        if (f) {
            fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
            fclose(f);
        }
    }
    return r;
}
EOF
cc -O2 -shared -fPIC -o "$data/mark.so" "$data/mark.c" -ldl

# n values, one a line -> "min / median / max"
stats() { sort -n | awk '{v[NR]=$1} END {printf "%s / %s / %s", v[1], v[int((NR+1)/2)], v[NR]}'; }
ms() { echo "scale=1; $1 / 1000000" | bc; }

for audio in default dummy; do
    first="" whole=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        i=$((i + 1))
        set --
        [ "$audio" = dummy ] && set -- SDL_AUDIODRIVER=dummy
        rm -f "$data/mark"
        t0=$(date +%s%N)
        env "$@" LD_PRELOAD="$data/mark.so" KELO_MARK_FILE="$data/mark" \
            "$player" --frames 1 --data-dir "$data" >/dev/null 2>&1
        t2=$(date +%s%N)
        t1=$(cat "$data/mark" 2>/dev/null || echo "$t2")
        first="$first $(ms $((t1 - t0)))"
        whole="$whole $(ms $((t2 - t0)))"
    done
    echo "audio=$audio ($runs runs): start to first frame ms $(for v in $first; do echo "$v"; done | stats);" \
        "one-frame run to exit ms $(for v in $whole; do echo "$v"; done | stats)"
done

for surface in default opengl; do
    for audio in dummy default; do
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
