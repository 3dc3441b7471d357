#!/usr/bin/env bash
# Packs the demo catalogue, serves it over TLS on 127.0.0.1 with a local Countly endpoint,
# prints what is served, runs the application against both (demo/run-app.sh), then stops
# the servers; with --serve it keeps both serving until Ctrl-C and prints the `vistel run`
# command line to use against them.
#
#   demo/run-demo.sh BUILD_DIR [--serve] [--auth]
#
# BUILD_DIR/bin must hold vistel-pack, vistel-serve, vistel-countly and vistel-demo-media
# (./dev build). Everything the demo writes goes to BUILD_DIR/demo/:
#   src/     the catalogue (demo/catalogue) with its pictures and meshes
#   served/  the packed tree, served as https://127.0.0.1:PORT/2/
#   tls/     a fresh CA (tls/ca.pem) and server certificate for this run
#   serve.out, serve.log      the content server's address and its requests
#   countly.out, countly.log  the Countly endpoint's address and the requests it received
#   password (with --auth: user "demo")
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage() { echo "usage: $0 BUILD_DIR [--serve] [--auth]" >&2; exit 2; }
fail() { echo "run-demo: $*" >&2; exit 1; }
[ $# -ge 1 ] || usage
BUILD="$(cd "$1" && pwd)" || usage
shift
KEEP_SERVING=0 AUTH=0
for arg in "$@"; do
  case "$arg" in
    --serve) KEEP_SERVING=1 ;;
    --auth) AUTH=1 ;;
    *) usage ;;
  esac
done

BIN="$BUILD/bin"
for p in vistel-pack vistel-serve vistel-countly vistel-demo-media; do
  [ -x "$BIN/$p" ] || fail "$BIN/$p is missing; build first (./dev build)"
done
WORK="$BUILD/demo"
SRC="$WORK/src" SERVED="$WORK/served" TLS="$WORK/tls"
mkdir -p "$WORK"

# step WHAT LOG COMMAND...: runs the command with its output in LOG; when it fails, says
# what failed and shows the end of LOG.
step() {
  local what=$1 log=$2 rc=0
  shift 2
  "$@" > "$log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "run-demo: $what failed (exit $rc); the end of $log:" >&2
    tail -20 "$log" >&2
    exit 1
  fi
}

# 1. The content folder: the committed documents plus the generated media. cp -a keeps
#    the documents' own stamps, and the media carry a fixed one, so repeated runs pack
#    the same tree and a device's cache stays valid between runs.
rm -rf "$SRC"
mkdir -p "$SRC"
cp -a "$HERE/catalogue/." "$SRC/"
step "drawing the demo's pictures and meshes (vistel-demo-media)" "$WORK/media.log" "$BIN/vistel-demo-media" "$SRC"

# 2. Pack.
step "packing the catalogue (vistel-pack)" "$WORK/pack.log" "$BIN/vistel-pack" --quiet "$SRC" "$SERVED"

# 3. Serve the catalogue and a Countly endpoint, with a CA made for this run. The files a
#    server writes its address to are emptied first, so that a previous run's address is
#    never read as this one's.
rm -rf "$TLS"
rm -f "$WORK/serve.out" "$WORK/serve.log" "$WORK/countly.out" "$WORK/countly.log"
SERVE_ARGS=(--root "$SERVED" --tls-dir "$TLS" --port "${VISTEL_DEMO_PORT:-0}")
CURL_AUTH=()
if [ "$AUTH" = 1 ]; then
  ( umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$WORK/password" )
  SERVE_ARGS+=(--user demo --password-file "$WORK/password")
  CURL_AUTH=(--user "demo:$(cat "$WORK/password")")
fi
SERVER_PID="" COUNTLY_PID=""
stop_servers() {
  for pid in $COUNTLY_PID $SERVER_PID; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_servers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# wait_listening NAME PID OUT LOG: the address a server printed ("listening on URL").
wait_listening() {
  local name=$1 pid=$2 out=$3 log=$4 url=""
  for _ in $(seq 200); do
    url="$(sed -n 's/^listening on //p' "$out" 2>/dev/null)"
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$url" ]; then
    if kill -0 "$pid" 2>/dev/null; then echo "run-demo: $name did not start listening within 20 s; $log:" >&2
    else echo "run-demo: $name ended before it listened; $log:" >&2; fi
    cat "$log" >&2
    exit 1
  fi
  echo "$url"
}

"$BIN/vistel-serve" "${SERVE_ARGS[@]}" > "$WORK/serve.out" 2> "$WORK/serve.log" &
SERVER_PID=$!
URL="$(wait_listening vistel-serve "$SERVER_PID" "$WORK/serve.out" "$WORK/serve.log")"
CA="$TLS/ca.pem"
HOSTPORT="${URL#https://}"
HOSTPORT="${HOSTPORT%%/*}"

# The usage reports, with the content server's CA.
"$BIN/vistel-countly" --tls-dir "$TLS" > "$WORK/countly.out" 2> "$WORK/countly.log" &
COUNTLY_PID=$!
COUNTLY_URL="$(wait_listening vistel-countly "$COUNTLY_PID" "$WORK/countly.out" "$WORK/countly.log")"
ANALYTICS="${COUNTLY_URL#https://}"
ANALYTICS="${ANALYTICS%/i}"
# A fresh application key for the run: a setting, never a built-in value.
APP_KEY="$(head -c 20 /dev/urandom | od -An -tx1 | tr -d ' \n')"

# For the runs of the application below.
export VISTEL_DEMO_HOST="$HOSTPORT" VISTEL_DEMO_CA="$CA" VISTEL_DEMO_ANALYTICS="$ANALYTICS" VISTEL_DEMO_APP_KEY="$APP_KEY"

# 4. What is served, read back through the server itself.
LIST="$WORK/asset-list.json"
step "fetching the asset list from $URL" "$WORK/curl.log" \
  curl --silent --show-error --fail --cacert "$CA" "${CURL_AUTH[@]}" -o "$LIST" "${URL}AR_media_uploads.json"
cmp -s "$LIST" "$SERVED/2/AR_media_uploads.json" || fail "the served asset list differs from $SERVED/2/AR_media_uploads.json"
FILES=$(grep -c '"filename":' "$LIST")
BYTES=$(sed -n 's/^ *"size": \([0-9]*\),$/\1/p' "$LIST" | awk '{s += $1} END {print s + 0}')
ARCHIVES=()
for a in "$SERVED"/2/assetbundles/Android/*; do
  [ -f "$a" ] || continue
  name=$(basename "$a")
  # As the application asks for it: two slashes after the endpoint.
  step "fetching the scene archive $name" "$WORK/curl.log" \
    curl --silent --show-error --fail --cacert "$CA" "${CURL_AUTH[@]}" -o /dev/null "${URL}/assetbundles/Android/$name"
  ARCHIVES+=("$name")
done
config_value() {  # one member of config_vistel.json: a text, or a list of texts comma-separated
  python3 - "$SRC/config_vistel.json" "$1" <<'PY'
import json, sys
value = json.load(open(sys.argv[1], encoding="utf-8")).get(sys.argv[2], "")
print(", ".join(value) if isinstance(value, list) else value)
PY
}
VERSION=$(config_value version)

echo "Vistel demo catalogue"
echo "  served at   $URL  (trust $CA)"
[ "$AUTH" = 1 ] && echo "  login       demo / the password in $WORK/password"
printf '  files       %s listed, %s bytes (%s MB)\n' "$FILES" "$BYTES" "$(awk "BEGIN {printf \"%.1f\", $BYTES / 1e6}")"
echo "  archives    ${#ARCHIVES[@]} (${ARCHIVES[*]})"
echo "  products    $(config_value products)"
echo "  languages   $(config_value languages)"
echo "  version     $VERSION"
echo "  analytics   $COUNTLY_URL"

# 5. The application against the served catalogue.
if [ -x "$BIN/vistel" ]; then
  [ "$AUTH" = 1 ] && export VISTEL_DEMO_PASSWORD_FILE="$WORK/password"
  "$HERE/run-app.sh" "$BUILD"
fi

if [ "$KEEP_SERVING" = 1 ]; then
  RUN=("$BIN/vistel" run --content-host "$HOSTPORT" --ca-file "$CA" --analytics-host "$ANALYTICS"
       --app-key "$APP_KEY" --data-dir "$WORK/data")
  [ "$AUTH" = 1 ] && RUN+=(--answer "user=demo,pass-file=$WORK/password")
  echo
  echo "Serving until Ctrl-C (requests in $WORK/serve.log and $WORK/countly.out). The application against it:"
  for a in "${RUN[@]}"; do
    if [[ "$a" =~ ^[A-Za-z0-9_./:=,@+-]+$ ]]; then printf ' %s' "$a"; else printf ' %q' "$a"; fi
  done
  echo
  echo "(add --window to see it, --until main --timeout 60 to end at the main scene)"
  wait "$SERVER_PID" || true
fi
