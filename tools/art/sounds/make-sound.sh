#!/usr/bin/env bash
# Synthesises one of the game's sound effects with sox.
#
#   make-sound.sh NAME OUT.wav
#
# Every effect is built from short notes (sine partials with a decaying envelope) or filtered
# noise, mixed, then brought to one loudness: the gain puts the RMS level at TARGET_RMS dBFS
# unless that would lift the peak above PEAK_CEILING dBFS, in which case the peak decides.
# The result is 44.1 kHz, 16-bit, mono. -R keeps noise and dither identical from run to run.
set -euo pipefail

name=$1
out=$2
readonly RATE=44100
readonly TARGET_RMS=-17
readonly PEAK_CEILING=-1.5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SOX=(sox -R -q)
FMT=(-r "$RATE" -c 1 -b 32 -e floating-point)

# note START DURATION FREQ [GAIN_DB] [EXTRA_PARTIALS...]: a bell-like note, the fundamental plus
# softer overtones, that starts START seconds into the effect and dies away over DURATION.
# Prints the file name.
note() {
    local start=$1 dur=$2 freq=$3 gain=${4:-0}
    shift 4 || shift $#
    local f; f=$(mktemp -p "$work" part-XXXXXX.wav)
    local parts=(sine "$freq") mult
    for mult in "$@"; do
        parts+=(sine "$(awk -v f="$freq" -v m="$mult" 'BEGIN { print f * m }')")
    done
    # One channel per partial, mixed down with weights falling as 1, 1/2, 1/3... so overtones
    # are softer, scaled so that the weights add up to one and the sum cannot clip.
    local count=$((${#parts[@]} / 2)) remix="" i
    for ((i = 1; i <= count; ++i)); do
        remix+="${remix:+,}${i}v$(awk -v i="$i" -v n="$count" \
            'BEGIN { for (k = 1; k <= n; ++k) h += 1 / k; printf "%.4f", 1 / i / h }')"
    done
    "${SOX[@]}" -r "$RATE" -c "$count" -n "${FMT[@]}" "$f" synth "$dur" "${parts[@]}" \
        remix "$remix" fade l 0.004 "$dur" "$(awk -v d="$dur" 'BEGIN { print d * 0.92 }')" \
        gain "$gain" pad "$start"
    echo "$f"
}

# sweep START DURATION FROM TO SHAPE [GAIN_DB] [EFFECTS...]: one tone gliding from FROM to TO Hz.
sweep() {
    local start=$1 dur=$2 from=$3 to=$4 shape=$5 gain=${6:-0}
    shift 6
    local f; f=$(mktemp -p "$work" part-XXXXXX.wav)
    "${SOX[@]}" -n "${FMT[@]}" "$f" synth "$dur" "$shape" "$from:$to" gain -6 "$@" gain "$gain" pad "$start"
    echo "$f"
}

# brass START DURATION FREQ [GAIN_DB]: a bright horn-like note, two slightly detuned saws through
# a steep low-pass, swelling in quickly and fading over its second half.
brass() {
    local start=$1 dur=$2 freq=$3 gain=${4:-0}
    local f; f=$(mktemp -p "$work" part-XXXXXX.wav)
    local detuned; detuned=$(awk -v f="$freq" 'BEGIN { print f * 1.004 }')
    "${SOX[@]}" -r "$RATE" -c 2 -n "${FMT[@]}" "$f" synth "$dur" sawtooth "$freq" sawtooth "$detuned" \
        remix 1v0.5,2v0.5 gain -6 sinc -2600 \
        fade q 0.015 "$dur" "$(awk -v d="$dur" 'BEGIN { print d * 0.55 }')" gain "$gain" pad "$start"
    echo "$f"
}

# noise START DURATION COLOUR [GAIN_DB] [EFFECTS...]: a burst of noise shaped by EFFECTS.
noise() {
    local start=$1 dur=$2 colour=$3 gain=${4:-0}
    shift 4
    local f; f=$(mktemp -p "$work" part-XXXXXX.wav)
    "${SOX[@]}" -n "${FMT[@]}" "$f" synth "$dur" "$colour" gain -6 "$@" gain "$gain" pad "$start"
    echo "$f"
}

# mix FILES...: all parts summed into $work/mix.wav.
mix() {
    if [ $# -eq 1 ]; then
        cp "$1" "$work/mix.wav"
    else
        "${SOX[@]}" -m "$@" "$work/mix.wav"
    fi
}

parts=()
case "$name" in
beginGame4)
    # A short fanfare: brassy notes climbing G4 C5 E5 to a held G5 over a C major chord.
    parts+=("$(brass 0.00 0.11 392.00 -2)")
    parts+=("$(brass 0.12 0.11 523.25 -2)")
    parts+=("$(brass 0.24 0.11 659.25 -2)")
    parts+=("$(brass 0.36 0.52 783.99 0)")
    parts+=("$(brass 0.36 0.52 523.25 -7)")
    parts+=("$(brass 0.36 0.52 659.25 -7)")
    parts+=("$(note 0.36 0.50 1567.98 -14)")
    mix "${parts[@]}"
    ;;
correctGuess5)
    # A bright rising chime: E6 then B6, bell partials, with a faint shimmer on top.
    parts+=("$(note 0.00 0.30 1318.51 0 2 3.01)")
    parts+=("$(note 0.08 0.45 1975.53 0 2 3.01)")
    parts+=("$(note 0.08 0.40 2637.02 -12)")
    mix "${parts[@]}"
    ;;
incorrectGuess2)
    # A soft low buzz in two pulses: two detuned saws, low-passed so that it stays gentle yet
    # keeps the overtones that small speakers play.
    parts+=("$(sweep 0.00 0.16 150 138 sawtooth -3 fade q 0.01 0.16 0.08 sinc -1300)")
    parts+=("$(sweep 0.00 0.16 153 141 sawtooth -3 fade q 0.01 0.16 0.08 sinc -1300)")
    parts+=("$(sweep 0.19 0.20 140 120 sawtooth -3 fade q 0.01 0.20 0.12 sinc -1100)")
    parts+=("$(sweep 0.19 0.20 143 123 sawtooth -3 fade q 0.01 0.20 0.12 sinc -1100)")
    mix "${parts[@]}"
    ;;
button_push)
    # A light click: a very short high tick over a breath of noise.
    parts+=("$(sweep 0.00 0.035 2400 1500 sine 0 fade l 0.001 0.035 0.033)")
    parts+=("$(noise 0.00 0.02 whitenoise -14 highpass 3000 fade l 0.0005 0.02 0.019)")
    mix "${parts[@]}"
    ;;
earnStar)
    # A sparkle: quick high pings climbing a pentatonic run, each ringing on.
    t=0
    for f in 1567.98 1760.00 2093.00 2349.32 2637.02 3135.96; do
        parts+=("$(note "$t" 0.32 "$f" -2 2.76)")
        t=$(awk -v t="$t" 'BEGIN { print t + 0.055 }')
    done
    parts+=("$(noise 0.00 0.5 whitenoise -32 highpass 7000 fade q 0.05 0.45 0.35)")
    mix "${parts[@]}"
    ;;
noStar)
    # A dull thud: a muffled drum, its pitch dropping from 240 to 90 Hz, a woody overtone an
    # octave up so that small speakers still carry it, and a soft knock at its start.
    parts+=("$(sweep 0.00 0.30 240 90 sine 0 fade l 0.002 0.30 0.27)")
    parts+=("$(sweep 0.00 0.18 480 300 triangle -3 fade l 0.002 0.18 0.17 sinc -1000)")
    parts+=("$(noise 0.00 0.05 brownnoise -4 lowpass 1200 fade l 0.001 0.05 0.048)")
    mix "${parts[@]}"
    ;;
quitRound)
    # A falling tone: a soft triangle gliding down a fifth and a half, fading as it goes.
    parts+=("$(sweep 0.00 0.55 660 260 triangle 0 fade q 0.01 0.55 0.35 sinc -2500)")
    parts+=("$(sweep 0.00 0.55 330 130 sine -6 fade q 0.01 0.55 0.35)")
    mix "${parts[@]}"
    ;;
skip)
    # A whoosh: pink noise swelling and dying away, swept by a phaser so that it moves.
    parts+=("$(noise 0.00 0.42 pinknoise 0 fade q 0.18 0.42 0.22 bandpass 1800 1.2q phaser 0.8 0.74 3 0.4 1.6 -t highpass 300)")
    mix "${parts[@]}"
    ;;
timeUp2)
    # A bell: inharmonic partials of a struck bell, two strikes, the second ringing out.
    parts+=("$(note 0.00 0.40 1046.50 -3 2.0 2.76 5.40)")
    parts+=("$(note 0.22 0.75 1046.50 0 2.0 2.76 5.40)")
    parts+=("$(note 0.22 0.75 523.25 -9)")
    mix "${parts[@]}"
    ;;
*)
    echo "make-sound.sh: unknown sound $name" >&2
    exit 2
    ;;
esac

# Loudness: RMS to TARGET_RMS, unless the peak would pass PEAK_CEILING.
read -r rms peak < <("${SOX[@]}" "$work/mix.wav" -n stats 2>&1 |
    awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { print r, p }')
gain=$(awk -v r="$rms" -v p="$peak" -v t="$TARGET_RMS" -v c="$PEAK_CEILING" \
    'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.3f", g }')
"${SOX[@]}" "$work/mix.wav" -r "$RATE" -c 1 -b 16 -e signed-integer "$out" gain "$gain"
