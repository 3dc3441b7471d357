#!/usr/bin/env bash
# Packs the demo catalogue and serves it over TLS on 127.0.0.1, prints what is served,
# then stops the server (or keeps serving with --serve until Ctrl-C).
#
#   demo/run-demo.sh BUILD_DIR [--serve] [--auth]
#
# BUILD_DIR/bin must hold vistel-pack, vistel-serve and vistel-demo-media (./dev build).
# Everything the demo writes goes to BUILD_DIR/demo/:
#   src/     the catalogue (demo/catalogue) with its pictures and meshes
#   served/  the packed tree, served as https://127.0.0.1:PORT/2/
#   tls/     a fresh CA (tls/ca.pem) and server certificate for this run
#   serve.log, password (with --auth: user "demo")
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage() { echo "usage: $0 BUILD_DIR [--serve] [--auth]" >&2; exit 2; }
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
for p in vistel-pack vistel-serve vistel-demo-media; do
  [ -x "$BIN/$p" ] || { echo "run-demo: $BIN/$p is missing; build first (./dev build)" >&2; exit 1; }
done
WORK="$BUILD/demo"
SRC="$WORK/src" SERVED="$WORK/served" TLS="$WORK/tls"
mkdir -p "$WORK"

# 1. The content folder: the committed documents plus the generated media. cp -a keeps
#    the documents' own stamps, and the media carry a fixed one, so repeated runs pack
#    the same tree and a device's cache stays valid between runs.
rm -rf "$SRC"
mkdir -p "$SRC"
cp -a "$HERE/catalogue/." "$SRC/"
"$BIN/vistel-demo-media" "$SRC" >/dev/null

# 2. Pack.
"$BIN/vistel-pack" --quiet "$SRC" "$SERVED"

# 3. Serve, with a CA made for this run.
rm -rf "$TLS"
SERVE_ARGS=(--root "$SERVED" --tls-dir "$TLS" --port "${VISTEL_DEMO_PORT:-0}")
CURL_AUTH=()
if [ "$AUTH" = 1 ]; then
  ( umask 077; head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$WORK/password" )
  SERVE_ARGS+=(--user demo --password-file "$WORK/password")
  CURL_AUTH=(--user "demo:$(cat "$WORK/password")")
fi
"$BIN/vistel-serve" "${SERVE_ARGS[@]}" > "$WORK/serve.out" 2> "$WORK/serve.log" &
SERVER_PID=$!
stop_server() {
  if kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

URL=""
for _ in $(seq 200); do
  URL="$(sed -n 's/^listening on //p' "$WORK/serve.out")"
  [ -n "$URL" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$URL" ]; then
  echo "run-demo: vistel-serve did not start:" >&2
  cat "$WORK/serve.log" >&2
  exit 1
fi
CA="$TLS/ca.pem"
HOSTPORT="${URL#https://}"
HOSTPORT="${HOSTPORT%%/*}"
# For the runs of the application below: the content host and the CA to trust.
export VISTEL_DEMO_HOST="$HOSTPORT" VISTEL_DEMO_CA="$CA"

# 4. What is served, read back through the server itself.
LIST="$WORK/asset-list.json"
curl --silent --show-error --fail --cacert "$CA" "${CURL_AUTH[@]}" -o "$LIST" "${URL}AR_media_uploads.json"
cmp -s "$LIST" "$SERVED/2/AR_media_uploads.json" || { echo "run-demo: the served asset list differs" >&2; exit 1; }
FILES=$(grep -c '"filename":' "$LIST")
BYTES=$(sed -n 's/^ *"size": \([0-9]*\),$/\1/p' "$LIST" | awk '{s += $1} END {print s + 0}')
ARCHIVES=()
for a in "$SERVED"/2/assetbundles/Android/*; do
  [ -f "$a" ] || continue
  name=$(basename "$a")
  # As the application asks for it: two slashes after the endpoint.
  curl --silent --show-error --fail --cacert "$CA" "${CURL_AUTH[@]}" -o /dev/null "${URL}/assetbundles/Android/$name"
  ARCHIVES+=("$name")
done
json_list() {  # the strings of one array of config_vistel.json, comma-separated
  sed -n "s/^  \"$1\": \[\(.*\)\],\$/\1/p" "$SRC/config_vistel.json" | tr -d '"'
}
VERSION=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$SRC/config_vistel.json")

echo "Vistel demo catalogue"
echo "  served at   $URL  (trust $CA)"
[ "$AUTH" = 1 ] && echo "  login       demo / the password in $WORK/password"
printf '  files       %s listed, %s bytes (%s MB)\n' "$FILES" "$BYTES" "$(awk "BEGIN {printf \"%.1f\", $BYTES / 1e6}")"
echo "  archives    ${#ARCHIVES[@]} (${ARCHIVES[*]})"
echo "  products    $(json_list products)"
echo "  languages   $(json_list languages)"
echo "  version     $VERSION"

# 5. The application against the served catalogue.
if [ -x "$BIN/vistel" ]; then
  [ "$AUTH" = 1 ] && export VISTEL_DEMO_PASSWORD_FILE="$WORK/password"
  "$HERE/run-app.sh" "$BUILD"
fi

if [ "$KEEP_SERVING" = 1 ]; then
  echo "serving until Ctrl-C (requests are logged in $WORK/serve.log)"
  wait "$SERVER_PID" || true
fi
