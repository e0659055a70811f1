#!/usr/bin/env bash
# usage: build-log.sh LOG COMMAND...
# Runs a build command with its whole output in LOG and shows its progress:
# Ninja's "[done/total]" every few percent, and each failed step as it fails.
# On failure prints the first errors and where the full log is; exits with the
# command's status.
set -uo pipefail
log="$1"
shift

# Ninja's status line, whatever the caller's environment sets.
export NINJA_STATUS="[%f/%t] "
start=$(date +%s)
"$@" 2>&1 | tee "$log" | awk -v start="$start" -v step="${KV_PROGRESS_STEP:-5}" '
  function report(done, total,   pct) {
    pct = int(100 * done / total)
    printf "build: [%d/%d] %3d%%  %d s\n", done, total, pct, systime() - start
    fflush()
  }
  /^\[[0-9]+\/[0-9]+\] / {
    split(substr($1, 2, length($1) - 2), n, "/")
    done = n[1] + 0; total = n[2] + 0
    if (total > 0 && (100 * done / total >= next_pct || done == total)) {
      report(done, total)
      next_pct = int(100 * done / total / step) * step + step
    }
    next
  }
  /^FAILED: / { print "build: " $0; fflush(); next }
  /^ninja: no work to do/ { print "build: nothing to do"; fflush() }
'
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "build failed; first errors:"
  grep -E '(^FAILED: |error:|Error |undefined reference)' -A3 "$log" | head -80
  echo "build failed; full log: $log"
fi
exit "$status"
