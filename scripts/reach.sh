#!/usr/bin/env bash
# Lists the product functions that nothing the client links refers to, read
# from a built Debug folder's link records (docs/building.md, "What the client
# reaches"). Arguments go to scripts/reach.py: --list [kinds], --check,
# --allow FILE, --build DIR (default: $KV_BUILD_DIR or build/).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$here/scripts/reach.py" "$@"
