# Plays through OpenAL's wave writer into a file, then checks what was heard:
# the tone at half its amplitude and 440 Hz, and the loop with no gap. Then
# the same game with no device.
dido=$1
game=$2
tmp=$3
cp -r "$DIDO_SOUND_FIXTURES" "$game/fixtures"
. "$TESTLIB/check.sh"

cat > "$tmp/capture.conf" <<CONF
[general]
sample-type = int16
channels = mono
frequency = 44100
[wave]
file = $tmp/capture.wav
CONF

ALSOFT_DRIVERS=wave ALSOFT_CONF="$tmp/capture.conf" expect_game_pass "the game's own checks pass" "$dido" "$game"
check "a capture was written" '[ -s "$tmp/capture.wav" ]'
sox "$tmp/capture.wav" -t raw -e signed -b 16 -c 1 "$tmp/capture.raw" 2>/dev/null

report=$(python3 - "$tmp/capture.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
samples = [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data)]
rate, window = 44100, 441
rms = []
for i in range(0, len(samples) - window + 1, window):
    w = samples[i:i + window]
    rms.append(math.sqrt(sum(v * v for v in w) / window))
loud = [i for i, r in enumerate(rms) if r > 0.05]
if not loud:
    print("silent"); sys.exit()
# The tone: the first run of loud windows.
start = loud[0]
end = start
while end + 1 < len(rms) and rms[end + 1] > 0.05:
    end += 1
tone = samples[start * window:(end + 1) * window]
peak = max(abs(v) for v in tone)
# Sign changes with a little hysteresis, so the silence around the tone adds none.
crossings, sign = 0, 0
for v in tone:
    s = 1 if v > 0.02 else -1 if v < -0.02 else sign
    if sign and s != sign:
        crossings += 1
    sign = s
heard = [i for i, v in enumerate(tone) if abs(v) > 0.02]
frequency = crossings / 2 / ((heard[-1] - heard[0]) / rate)
# The loop: the next run of loud windows, and its quietest window.
rest = [i for i in loud if i > end + 5]
if not rest:
    print("tone %.3f %.1f %.2f loop none" % (peak, frequency, (end - start + 1) / 100.0)); sys.exit()
ls, le = rest[0], rest[-1]
# The first and last windows are only partly inside the loop.
quietest = min(rms[ls + 1:le])
print("tone %.3f %.1f %.2f loop %.2f %.3f" % (peak, frequency, (end - start + 1) / 100.0, (le - ls + 1) / 100.0, quietest))
PY
)
echo "capture: $report"
read -r _ peak frequency tone_length _ loop_length quietest <<< "$report"
within() { python3 -c "import sys; sys.exit(not ($2 <= float('${1:-nan}') <= $3))"; }
check "the tone at half amplitude ($peak)" 'within "$peak" 0.22 0.28'
check "the tone at 440 Hz ($frequency)" 'within "$frequency" 425 455'
check "the tone lasts a quarter second ($tone_length)" 'within "$tone_length" 0.2 0.3'
check "the loop plays for 1.5 s ($loop_length)" 'within "$loop_length" 1.4 2.5'
check "no gap across the loop points ($quietest)" 'within "$quietest" 0.25 1'

out=$(ALSOFT_DRIVERS=bogus DIDO_TEST_SILENT=1 DIDO_MAX_BOOT_CYCLES=3 "$dido" "$game" 2>/dev/null)
printf '%s\n' "$out"
check "no device: the reason on standard output" 'printf "%s\n" "$out" | grep -qx "Could not open device."'
check "no device: the same game runs to the end" 'printf "%s\n" "$out" | grep -qE "^[0-9]+ passed, 0 failed$"'
finish
