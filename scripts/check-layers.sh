#!/usr/bin/env bash
# Only term/ and platform/ may touch POSIX, the terminal or the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '#include <(unistd\.h|fcntl\.h|sys/[a-z_]+\.h|termios\.h|signal\.h|csignal|poll\.h|dirent\.h|strings\.h|ctime|time\.h|chrono|thread)>|(^|[^_[:alnum:]])getenv\(' \
      app text editor commands docs print ui 2>/dev/null || true)
if [ -n "$bad" ]; then
  echo "POSIX, terminal or clock use outside term/ and platform/:"
  echo "$bad"
  exit 1
fi
echo "layers: only term/ and platform/ touch the system"
