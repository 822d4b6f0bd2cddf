#!/usr/bin/env bash
# Installs what is needed, builds the program, starts the stand-in content
# server with demo data on loopback, with the stand-ins of the school service
# and the Pelcra question bank, and runs the program against them. The
# servers stop when the program exits.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build-demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMIRA_BUILD_TESTS=OFF -DNUMIRA_BUILD_BENCH=OFF >/dev/null
# The program, the stand-in server, the pictures and the stand-ins of the
# installer, the authoring tools and the lecture viewer.
cmake --build "$build" --target numira-manager numira-devserver numira-assets numira-standin-installer \
  numira-standin-editor numira-standin-converter numira-standin-ryxv

data="$PWD/$build/demo-data"
mkdir -p "$data"
ready="$data/ready.txt"
rm -f "$ready"
# The manager keeps its local content below its data root; the server puts
# the demo user's local passages and exams there.
roaming="$data/roaming"
"$build/devserver/numira-devserver" --port 0 --data "$data" --seed demo --local-store "$roaming" --peers --quiet \
  >"$ready" &
server=$!
stop_server() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
trap stop_server EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  grep -q '^url=' "$ready" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "run-demo: the stand-in server did not start" >&2; exit 1; }
  sleep 0.1
done
line=$(grep '^url=' "$ready")
url=$(sed -E 's/.*url=([^ ]+).*/\1/' <<<"$line")
ca=$(sed -E 's/.* ca=([^ ]+).*/\1/' <<<"$line")
school=$(sed -E 's/.* school=([^ ]+).*/\1/' <<<"$line")
pelcra=$(sed -E 's/.* pelcra=([^ ]+).*/\1/' <<<"$line")
echo "stand-in server: $line"
echo "log in with the user and password above."
echo "published link exams: $school/standin/items (school service), $pelcra/standin/lectures (Pelcra);"
echo "their files below $data/peers; the day's publishing log below $roaming/quillfen/*/log/sync_log"

# The stand-in installer (started by an update) checks the server with the same CA.
export NUMIRA_CA_FILE="$ca"
# The stand-in tools the program starts (editor, converters, lecture viewer)
# read the same data root and installation folder from the environment.
export NUMIRA_DATA_ROOT="$roaming"
export NUMIRA_INSTALL_ROOT="$PWD/$build/share"
"$build/src/numira-manager" --server "$url" --ca-file "$ca" --school-url "$school" --pelcra-url "$pelcra" \
  --install-root "$PWD/$build/share" --data-root "$roaming" "$@"
