#!/usr/bin/env bash
# The ads scripted load by load and presentation by presentation; three runs:
# a user who denies tracking, an under-age user, and a system before version 14;
# then the tracking prompt alone, with answers that are no status.
dido=$1
game=$2
scratch=$3
. "$TESTLIB/check.sh"
cat > "$scratch/answers.lua" <<'LUA'
return { tracking = 2, ads = {
	-- loads 1-8 fill; the ninth (rewarded) does not; then an interstitial fills and the next does not
	load = { {}, {}, {}, {}, {}, {}, {}, {}, {error = "No fill."}, {}, {error = "Request timed out."} },
	show = {
		{"wait", "reward", "dismiss"},
		{"dismiss"},
		{"dismiss", "reward"},
		{"dismiss", "wait", "reward"},
		{"wait", "dismiss"},
		{"wait", "reward", "dismiss"},
		{"dismiss"},
		{error = "The ad has expired."},
	} } }
LUA
echo 'return { }' > "$scratch/underage.lua"
echo 'return { os_version = "13.7" }' > "$scratch/old.lua"
log="$scratch/log.txt"
GAME_STDERR="$log" expect_game_pass "the game's own checks pass" env DIDO_PLATFORM_ANSWERS="$scratch/answers.lua" "$dido" "$game"
cat "$log" >&2
sig() { printf '^\\([0-9]+\\.[0-9]{6}\\) %s - ' "$1"; }
check "a parameter logged by key and length only" \
	'grep -qE "$(sig "void zadmob_set_service_param\(const char \*, const char \*\)")zadmob_set_service_param:admob_unitid with value:<17 chars>$" "$log"'
check "no unit id in the log" '! grep -q "fake-unit" "$log"'
check "the tracking answer" 'grep -qE "$(sig "_Bool zadmob_init_service\(void\)_block_invoke_2")zadmob_init_service ATT: Denied$" "$log"'
check "started after the prompt" 'grep -qE "$(sig "_Bool zadmob_init_service\(void\)_block_invoke_3")" "$log"'
check "set-up skipped the second time" 'grep -qE "$(sig "_Bool zadmob_init_service\(void\)")zadmob_init_service already initialized, skipping$" "$log"'
check "the cache lines" 'grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)")creating ad request of type:video$" "$log" &&
	grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)")ZAdMob: cache rewarded Ad$" "$log" &&
	grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)")ZAdMob: cache interstitial Ad$" "$log"'
check "the show lines" 'grep -qE "$(sig "int zadmob_create_request_show_video_ad\(const char \*\)")ZAdMob: show rewared Ad$" "$log" &&
	grep -qE "$(sig "int zadmob_create_request_show_video_ad\(const char \*\)")ZAdMob: show interstitial Ad$" "$log"'
check "the reward" 'grep -qE "$(sig "int zadmob_create_request_show_video_ad\(const char \*\)_block_invoke")ZAdMob: userDidEarnReward$" "$log"'
check "the close" 'grep -qE "$(sig "-\[ZAdMob adDidDismissFullScreenContent:\]")ZAdMob adDidDismissFullScreenContent$" "$log"'
check "the failures to present" 'grep -qE "$(sig "-\[ZAdMob ad:didFailToPresentFullScreenContentWithError:\]").*The ad has expired.$" "$log" &&
	grep -qE "$(sig "-\[ZAdMob ad:didFailToPresentFullScreenContentWithError:\]").*already been presented.$" "$log"'
check "the failed loads" 'grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)_block_invoke_2")Rewarded ad failed to load with error: No fill.$" "$log" &&
	grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)_block_invoke")Interstitial ad failed to load with error: Request timed out.$" "$log"'
check "the tracking answer is kept in the app home" 'grep -q "<integer>2</integer>" "$DIDO_APP_HOME/Library/Preferences/tracking.plist"'

log2="$scratch/underage.txt"
GAME_STDERR="$log2" expect_game_pass "an under-age user" env ADS_RUN=underage DIDO_PLATFORM_ANSWERS="$scratch/underage.lua" "$dido" "$game"
cat "$log2" >&2
check "the under-age set-up" 'grep -qE "$(sig "_Bool zadmob_init_service\(void\)")zadmob_init_service, setting underage request configuration$" "$log2" &&
	grep -qE "$(sig "_Bool zadmob_init_service\(void\)_block_invoke")" "$log2"'
check "no unit id" 'grep -qE "$(sig "void zadmob_cache_video_ad\(const char \*\)")zadmob_cache_video_ad, missing unitid, cannot cache video$" "$log2"'

log3="$scratch/old.txt"
GAME_STDERR="$log3" expect_game_pass "a system before version 14" env ADS_RUN=old DIDO_PLATFORM_ANSWERS="$scratch/old.lua" "$dido" "$game"
cat "$log3" >&2
check "started without the prompt" 'grep -qE "$(sig "_Bool zadmob_init_service\(void\)_block_invoke_4")" "$log3" && ! grep -q "ATT:" "$log3"'

# A tracking answer that is no status is a mistake in the answers: logged, and
# the user authorizes as by default (never a status of its fraction or range).
for answer in 2.5 -1 7; do
	echo "return { tracking = $answer }" > "$scratch/prompt.lua"
	log4="$scratch/prompt.txt"
	rm -f "$DIDO_APP_HOME/Library/Preferences/tracking.plist"
	GAME_STDERR="$log4" expect_game_pass "tracking = $answer" env ADS_RUN=prompt DIDO_PLATFORM_ANSWERS="$scratch/prompt.lua" "$dido" "$game"
	cat "$log4" >&2
	check "tracking = $answer: logged, and the default answer" 'grep -qxF "platform answers: tracking must be 0, 1, 2 or 3" "$log4" &&
		grep -qE "$(sig "_Bool zadmob_init_service\(void\)_block_invoke_2")zadmob_init_service ATT: Authorized$" "$log4"'
done
finish
