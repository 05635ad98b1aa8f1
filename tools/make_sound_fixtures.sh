#!/usr/bin/env bash
# Writes the sound fixtures into the given folder with Debian's sox, oggenc and
# lame: short tones of known frequency and amplitude (0.5) in each format, a
# stereo and a 3-channel file, tracker modules, and broken inputs.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"

# No dither, so the samples are exactly the tone.
tone() { sox -D -n "$@"; }

tone -r 22050 -c 1 -b 16 tone-s16.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 8 -e unsigned-integer tone-u8.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 24 tone-s24.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 24 -t wavpcm tone-s24-plain.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 32 tone-s32.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 32 -e floating-point tone-f32.wav synth 0.25 sine 440 vol 0.5
tone -r 22050 -c 1 -b 64 -e floating-point tone-f64.wav synth 0.25 sine 440 vol 0.5
tone -r 44100 -c 2 -b 16 stereo.wav synth 0.5 sine 440 sine 880 vol 0.5
tone -r 22050 -c 3 -b 16 three.wav synth 0.25 sine 440 sine 660 sine 880 vol 0.5
tone -r 22050 -c 6 -b 16 six.wav synth 0.25 sine 440 vol 0.5

for f in flac aiff au caf; do sox -D tone-s16.wav "tone.$f"; done
lame --quiet -b 128 stereo.wav tone.mp3

oggenc -Q -q 3 -o tone.ogg stereo.wav
oggenc -Q -q 3 -o mono.ogg tone-s16.wav
# Longer than the first block sound data grows from (512 KiB).
tone -r 44100 -c 2 -b 16 long.wav synth 4 sine 440 sine 880 vol 0.5
oggenc -Q -q 3 -o long.ogg long.wav
rm long.wav
# oggdec's own 16-bit little-endian decode, which the engine's must equal.
oggdec -Q -R -b 16 -e 0 -s 1 -o tone.ogg.raw tone.ogg
oggdec -Q -R -b 16 -e 0 -s 1 -o mono.ogg.raw mono.ogg
oggdec -Q -R -b 16 -e 0 -s 1 -o long.ogg.raw long.ogg
cp tone.ogg TONE.OGG
cp tone-s16.wav wav-inside.ogg
cp tone-s16.wav tone.xyz

python3 "$here/make_tracker_module.py" ending ending.mod
python3 "$here/make_tracker_module.py" loop loop.mod

head -c 200 tone.ogg > truncated.ogg
head -c 40 tone-s16.wav > truncated.wav
head -c 1000 ending.mod > truncated.mod
python3 - <<'PY'
import random
r = random.Random(20)
for name in ("random.ogg", "random.wav", "random.mod", "random.mp3"):
    with open(name, "wb") as f:
        f.write(bytes(r.getrandbits(8) for _ in range(4096)))
PY
