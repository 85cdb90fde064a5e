#!/usr/bin/env bash
# Writes the game's sound clips into assets/sounds/ with sox. A content tool, run by hand; the WAV
# files it writes are committed, so neither the build nor the game needs sox.
#
#   tools/make_sounds.sh            # writes assets/sounds/*.wav and prints each length
#
# Everything is mono, 22050 Hz, 16-bit PCM to stay small. Lengths are given in samples so that they
# are exact; tests/engine/AudioTests.cpp checks the loaded lengths against them (update it when a
# length changes here).
set -euo pipefail

command -v sox >/dev/null || {
    echo "make_sounds: sox is not installed (apt-get install sox)" >&2
    exit 1
}

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/sounds"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

rate=22050
# Repeatable noise and dither: running the script again writes the same bytes.
sox() { command sox -R "$@"; }
fmt=(-r "$rate" -c 1 -b 16)

# tone FILE SAMPLES SYNTH-ARGS... : one tone of exactly SAMPLES (at 22050 Hz). sox's plucked
# string needs 44.1 kHz, so tones are made at twice the rate and halved on the way out.
tone() {
    local file="$1" samples="$2"
    shift 2
    sox -r 44100 -c 1 -n -b 16 -r "$rate" "$file" synth "$((samples * 2))s" "$@"
}

# seq OUT FILES... : the files one after the other.
seq_files() {
    local dst="$1"
    shift
    sox "$@" "${fmt[@]}" "$dst"
}

# finish SRC NAME SAMPLES: check the length is exactly SAMPLES, leave headroom, write assets/sounds/NAME.wav.
finish() {
    local src="$1" name="$2" samples="$3"
    sox "$src" "${fmt[@]}" "$tmp/norm.wav" gain -n -3
    sox "$tmp/norm.wav" "${fmt[@]}" "$out/$name.wav" trim 0 "${samples}s"
    local got
    got="$(soxi -s "$out/$name.wav")"
    if [ "$got" != "$samples" ]; then
        echo "make_sounds: $name.wav has $got samples, expected $samples" >&2
        exit 1
    fi
    printf '%-14s %8d samples  %.6f s\n' "$name.wav" "$samples" "$(soxi -D "$out/$name.wav")"
}

# --- button click: a short, dry tick.
tone "$tmp/click.wav" 880 sine 2200-1400 fade h 0 -0 0.036
finish "$tmp/click.wav" button_click 880

# --- box tap: a soft falling pop.
tone "$tmp/tap.wav" 1985 sine 720-340 fade q 0.002 -0 0.077
finish "$tmp/tap.wav" box_tap 1985

# --- leaf: a light rising chirp with a little shimmer.
tone "$tmp/leaf.wav" 3087 sine 950-1600 tremolo 30 40 fade q 0.01 -0 0.109
finish "$tmp/leaf.wav" leaf 3087

# --- box done: two plucked notes a fifth apart.
tone "$tmp/d1.wav" 3528 pluck E5 fade 0 -0 0.136
tone "$tmp/d2.wav" 4410 pluck B5 fade 0 -0 0.181
seq_files "$tmp/done.wav" "$tmp/d1.wav" "$tmp/d2.wav"
finish "$tmp/done.wav" box_done 7938

# --- stage: a quick rising major triad.
tone "$tmp/s1.wav" 3528 pluck C5 fade 0 -0 0.145
tone "$tmp/s2.wav" 3528 pluck E5 fade 0 -0 0.145
tone "$tmp/s3.wav" 6174 pluck G5 fade 0 -0 0.272
seq_files "$tmp/stage.wav" "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav"
finish "$tmp/stage.wav" stage 13230

# --- win: a small fanfare ending on a held octave.
tone "$tmp/w1.wav" 3308 pluck C5 fade 0 -0 0.136
tone "$tmp/w2.wav" 3308 pluck E5 fade 0 -0 0.136
tone "$tmp/w3.wav" 3308 pluck G5 fade 0 -0 0.136
tone "$tmp/w4a.wav" 16538 pluck C6 fade 0 -0 0.680
tone "$tmp/w4b.wav" 16538 sine C5 fade q 0.02 -0 0.680 vol 0.35
sox -m "$tmp/w4a.wav" "$tmp/w4b.wav" "${fmt[@]}" "$tmp/w4.wav"
seq_files "$tmp/win.wav" "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav"
finish "$tmp/win.wav" win 26462

# --- lose: a slow falling minor line.
tone "$tmp/l1.wav" 5513 triangle G4 fade q 0.01 -0 0.227 vol 0.8
tone "$tmp/l2.wav" 5513 triangle Eb4 fade q 0.01 -0 0.227 vol 0.8
tone "$tmp/l3.wav" 11024 triangle C4 fade q 0.01 -0 0.454 vol 0.8
seq_files "$tmp/lose.wav" "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav"
finish "$tmp/lose.wav" lose 22050

# --- music: four bars of plucked arpeggios over a soft bass (C, Am, F, G), 120 beats a minute.
# Every note dies out inside its own slot, so the end runs cleanly into the start when looped.
eighth=5512 # samples
bar=$((eighth * 8))
arp() { # one bar: the chord's notes up and down
    local i=0 parts=()
    for n in "$@"; do
        tone "$tmp/m_${n}_$i.wav" "$eighth" pluck "$n" fade 0 -0 0.218 vol 0.7
        parts+=("$tmp/m_${n}_$i.wav")
        i=$((i + 1))
    done
    printf '%s\n' "${parts[@]}"
}
mapfile -t melody < <(
    arp C4 E4 G4 C5 E5 C5 G4 E4
    arp A3 C4 E4 A4 C5 A4 E4 C4
    arp F3 A3 C4 F4 A4 F4 C4 A3
    arp G3 B3 D4 G4 B4 G4 D4 B3
)
seq_files "$tmp/melody_raw.wav" "${melody[@]}"
sox "$tmp/melody_raw.wav" "${fmt[@]}" "$tmp/melody.wav" lowpass 2800
bass=()
for n in C3 A2 F2 G2; do
    tone "$tmp/b_$n.wav" "$bar" sine "$n" fade q 0.02 -0 0.907 vol 0.6
    bass+=("$tmp/b_$n.wav")
done
seq_files "$tmp/bass.wav" "${bass[@]}"
sox -m "$tmp/melody.wav" "$tmp/bass.wav" "${fmt[@]}" "$tmp/music.wav"
finish "$tmp/music.wav" music $((bar * 4))

du -ch "$out"/*.wav | tail -n 1
