#!/usr/bin/env bash
# Runs the test groups that carry numbers with a fraction to and from their
# peers (ONVIF values and durations, the RTSP replay speed, the ONVIF settings
# window, a live recording's duration as ffprobe writes it) in the German
# locale, whose decimal sign is a comma, as a client started in that language
# runs: a number written or read through the locale shows as a refused or
# misread value. Needs a build of scripts/test.sh.
# KV_BUILD_DIR: the build folder (default build/). Prints the time it took.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
locale_name="de_DE.UTF-8"
# scripts/setup.sh generates the locale; without it the run would pass in C.
if [ "$(env LC_ALL="$locale_name" /usr/bin/printf '%.1f' 0 2>/dev/null)" != "0,0" ]; then
  echo "comma-decimal locale: $locale_name is not installed (scripts/setup.sh generates it)"
  exit 1
fi
groups=(
  onvif_encoder_peer_tests onvif_imaging_peer_tests onvif_ptz_peer_tests onvif_osd_peer_tests
  onvif_analytics_peer_tests onvif_snapshot_peer_tests onvif_adapter_ptz_peer_tests onvif_adapter_param_peer_tests
  rtsp_upkeep_peer_tests remote_settings_onvif_e2e_tests kvwrap_live_peer_tests
)
# Each group with its run against the strict camera simulator, which refuses
# a value the ONVIF schema does not take.
pattern="^($(IFS='|'; echo "${groups[*]}"))(_strict)?\$"
jobs="$(nproc)"
jobs="$(( jobs * 2 < 16 ? jobs * 2 : 16 ))"
cd "$build"
start=$(date +%s)
rc=0
# The tests' main fails a group whose C library does not write this sign:
# a locale set back on the way would otherwise pass in C, unseen.
LC_ALL="$locale_name" KV_TEST_DECIMAL_SIGN="," xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest -j "$jobs" --output-on-failure --timeout 600 -R "$pattern" || rc=$?
echo "comma-decimal locale: $(( $(date +%s) - start )) s with $jobs jobs"
exit "$rc"
