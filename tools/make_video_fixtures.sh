#!/usr/bin/env bash
# Writes the video fixtures into the given folder with libtheora-bin's example
# encoder: flat Y4M clips whose luma encodes the frame number (16 + 4k, at
# 25 fps), in 4:2:0, 4:2:2 and 4:4:4, one with a Vorbis track, one cut inside
# its headers, a text file and random bytes; and colours.ogv, twelve flat
# frames of distinct colours at 10 fps, whose Y Cb Cr values colours.txt
# lists one frame a line.
# With --bench first it writes only the benchmarks' larger moving clips.
set -euo pipefail
bench=0
[ "$1" = "--bench" ] && { bench=1; shift; }
out=$1
mkdir -p "$out"
cd "$out"

# y4m <file> <width> <height> <frames> <chroma tag> [moving | split]
# Flat frames, or with "moving" a diagonal ramp that moves every frame (work
# for the decoder, for the benchmarks), or with "split" a flat top half of
# luma 16 + 3k over that ramp.
y4m() {
	python3 - "$@" <<'PY'
import sys
name, w, h, n, tag = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
mode = sys.argv[6] if len(sys.argv) > 6 else "flat"
cw, ch = {"420jpeg": ((w + 1) // 2, (h + 1) // 2), "422": ((w + 1) // 2, h), "444": (w, h)}[tag]
ramp = bytes(16 + (i * 7) % 200 for i in range(w + h + 8 * n))
with open(name, "wb") as f:
    f.write(b"YUV4MPEG2 W%d H%d F25:1 Ip A1:1 C%s\n" % (w, h, tag.encode()))
    for k in range(n):
        f.write(b"FRAME\n")
        if mode == "moving":
            f.write(b"".join(ramp[y + 8 * k:y + 8 * k + w] for y in range(h)))
        elif mode == "split":
            f.write(bytes([16 + 3 * k]) * (w * (h // 2)))
            f.write(b"".join(ramp[y + 8 * k:y + 8 * k + w] for y in range(h - h // 2)))
        else:
            f.write(bytes([16 + 4 * k]) * (w * h))
        f.write(bytes([128 - k]) * (cw * ch))
        f.write(bytes([128 + k]) * (cw * ch))
PY
}

enc() { theora_encoder_example -v 10 -k 8 "$@" 2>/dev/null; }

if [ $bench = 1 ]; then
	for size in 320x240 640x360 1280x720; do
		w=${size%x*}; h=${size#*x}
		y4m bench.y4m "$w" "$h" 100 420jpeg moving
		theora_encoder_example -v 6 -k 32 -o "bench-$size.ogv" bench.y4m 2>/dev/null
	done
	rm -f bench.y4m
	exit 0
fi

y4m c420.y4m 65 49 50 420jpeg
y4m c422.y4m 64 48 25 422
y4m c444.y4m 64 48 25 444
enc -o c420.ogv c420.y4m
enc -o c422.ogv c422.y4m
enc -o c444.ogv c444.y4m

# Distinct flat colours (BT.601 studio range, so chroma moves both ways).
python3 - <<'PY'
colours = [(91, 104, 198), (131, 81, 69), (66, 198, 117), (177, 55, 148), (149, 161, 56), (107, 175, 187),
           (126, 128, 128), (154, 78, 178), (97, 160, 106), (177, 94, 104), (66, 159, 148), (214, 128, 128)]
w, h = 64, 48
with open("colours.y4m", "wb") as f:
    f.write(b"YUV4MPEG2 W%d H%d F10:1 Ip A1:1 C420jpeg\n" % (w, h))
    for y, cb, cr in colours:
        f.write(b"FRAME\n" + bytes([y]) * (w * h) + bytes([cb]) * (w * h // 4) + bytes([cr]) * (w * h // 4))
with open("colours.txt", "w") as f:
    f.write("".join("%d %d %d\n" % c for c in colours))
PY
enc -o colours.ogv colours.y4m

# 2 s of a 440 Hz tone beside the 4:2:0 picture.
python3 - <<'PY'
import math, struct, wave
with wave.open("tone.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 440 * i / 22050))) for i in range(44100)))
with wave.open("tone.wav") as src, wave.open("tone-1s.wav", "wb") as w:
    w.setparams(src.getparams())
    w.writeframes(src.readframes(22050))
PY
enc -o av.ogv tone.wav c420.y4m
oggenc -Q -o tone.ogg tone.wav

# Its first second beside 3 s of pictures: the encoder writes the sound's one
# data page, also its last, after picture pages (the ramp fills them), as it
# does for any short sound beside a longer picture. av-short.raw is oggdec's
# decode of it read as a pipe, 16-bit little-endian.
y4m split.y4m 64 48 75 420jpeg split
enc -o av-short.ogv tone-1s.wav split.y4m
# (A redirected file would be read seekable, and decode to nothing.)
cat av-short.ogv | oggdec -Q -R -b 16 -e 0 -s 1 -o av-short.raw -

# The first page whole, the headers cut short.
head -c 200 c420.ogv >cut-header.ogv
: >empty.ogv
printf 'this is not a video\n' >text.ogv
python3 -c "import random; random.seed(7); open('random.ogv','wb').write(bytes(random.getrandbits(8) for _ in range(20000)))"
rm -f ./*.y4m tone.wav tone-1s.wav
