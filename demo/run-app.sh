#!/usr/bin/env bash
# The application's runs against the served demo catalogue (called by run-demo.sh once
# the servers are up): a first run on a new data folder (credentials when the server asks
# for them, language EN, consent given), a warm start, and an offline start; pictures of
# the screens of the first run; then the scripted walk (demo/walk.script), a first start
# driven by taps alone with a picture of every screen; a summary a person can read.
#
#   demo/run-app.sh BUILD_DIR      with VISTEL_DEMO_HOST, VISTEL_DEMO_CA, VISTEL_DEMO_ANALYTICS
#                                  and VISTEL_DEMO_APP_KEY set (and VISTEL_DEMO_PASSWORD_FILE
#                                  when the server asks for a login)
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "$1" && pwd)"
BIN="$BUILD/bin" WORK="$BUILD/demo"
: "${VISTEL_DEMO_HOST:?the content host}" "${VISTEL_DEMO_CA:?the CA file}"
: "${VISTEL_DEMO_ANALYTICS:?the Countly host}" "${VISTEL_DEMO_APP_KEY:?the application key}"
DATA="$WORK/data" SHOTS="$WORK/shots" LOGS="$WORK/logs"
rm -rf "$DATA" "$SHOTS" "$LOGS"
mkdir -p "$LOGS"
# The Countly endpoint's requests so far: this script counts only those of its own runs.
COUNTLY_BEFORE=$(wc -l < "$WORK/countly.out")

COMMON=(--headless --content-host "$VISTEL_DEMO_HOST" --ca-file "$VISTEL_DEMO_CA"
        --analytics-host "$VISTEL_DEMO_ANALYTICS" --app-key "$VISTEL_DEMO_APP_KEY" --data-dir "$DATA"
        --until main --timeout 60)
# The password is never stored, so every start with a network signs in again.
LOGIN="continue=yes"
if [ -n "${VISTEL_DEMO_PASSWORD_FILE:-}" ]; then LOGIN="user=demo,pass-file=$VISTEL_DEMO_PASSWORD_FILE"; fi

run() {  # NAME ARGS...: one run of the application: its own lines in $LOGS/NAME.out, the whole log in $LOGS/NAME.log
  local name=$1 rc=0
  shift
  "$BIN/vistel" run "${COMMON[@]}" --quiet --log-file "$LOGS/$name.log" "$@" 2> "$LOGS/$name.out" || rc=$?
  if [ "$rc" -ne 0 ]; then
    # Its last line says why.
    echo "run-app: the $name run did not reach the main scene (exit $rc): $(tail -1 "$LOGS/$name.out")" >&2
    echo "run-app: its whole log: $LOGS/$name.log" >&2
    exit 1
  fi
}
stage_time() { sed -n "s/^Log: vistel: stage $2 reached after \([0-9.]*\) s$/\1/p" "$LOGS/$1.log" | head -1; }
downloads() { sed -n 's/^Log: vistel: downloaded \([0-9]*\) files, \([0-9]*\) bytes$/\1 files, \2 bytes/p' "$LOGS/$1.log"; }
listed() { sed -n 's/^Log: vistel: \([0-9]* files listed.*\)$/\1/p' "$LOGS/$1.log"; }

run first --answer "$LOGIN,lang=EN,consent=yes" --screenshots "$SHOTS"
run warm --answer "$LOGIN"
run offline --network offline

# The scripted walk, on a data folder of its own, its pictures written in shots/. Its copy
# of the script carries the password (when the server asks for one) and lives only as
# long as the run.
WALK="$WORK/walk.script"
( umask 077
  skip=0
  while IFS= read -r line; do
    case "$line" in
      "# sign-in: begin") if [ -z "${VISTEL_DEMO_PASSWORD_FILE:-}" ]; then skip=1; fi ;;
      "# sign-in: end") skip=0; continue ;;
    esac
    [ "$skip" = 1 ] && continue
    if [ "$line" = "type @PASSWORD@" ]; then line="type $(head -1 "$VISTEL_DEMO_PASSWORD_FILE")"; fi
    printf '%s\n' "$line"
  done < "$HERE/walk.script" > "$WALK" )
rm -rf "$WORK/walk-data"
mkdir -p "$SHOTS"
# The simulated AR room the walk opens products in: its document and marker pictures.
rm -rf "$WORK/ar"
mkdir -p "$WORK/ar"
cp "$HERE/ar/room.json" "$WORK/ar/"
"$BIN/vistel-demo-media" --ar "$WORK/ar" > /dev/null
rc=0
( cd "$SHOTS" && "$BIN/vistel" run --headless --content-host "$VISTEL_DEMO_HOST" --ca-file "$VISTEL_DEMO_CA" \
    --analytics-host "$VISTEL_DEMO_ANALYTICS" --app-key "$VISTEL_DEMO_APP_KEY" --data-dir "$WORK/walk-data" \
    --script "$WALK" --timeout 240 --quiet --log-file "$LOGS/walk.log" ) 2> "$LOGS/walk.out" || rc=$?
rm -f "$WALK"
if [ "$rc" -ne 0 ]; then
  echo "run-app: the scripted walk stopped (exit $rc): $(tail -1 "$LOGS/walk.out")" >&2
  echo "run-app: its whole log: $LOGS/walk.log" >&2
  exit 1
fi

printf '\nThe application against it (logs in %s)\n' "$LOGS"
printf '  %-8s %-24s %-14s %s\n' run downloaded "config ready" "main scene"
for r in first warm offline; do
  printf '  %-8s %-24s %-14s %s\n' "$r" "$(downloads $r)" "$(printf '%.2f s' "$(stage_time $r config-ready)")" \
    "$(printf '%.2f s' "$(stage_time $r main)")"
  echo "           $(listed $r)"
done
echo "  (a start fetches the configuration files; pictures are fetched when they are shown)"
# What the application cached of the configuration: its languages and the grid's products.
CONFIG="$DATA/vistel/config_vistel.json"
python3 - "$CONFIG" <<'PY'
import json, sys
config = json.load(open(sys.argv[1], encoding="utf-8"))
kinds = {0: "product", 2: "mde"}
names = [p.get(kinds[p.get("type", 0)], {}).get("name") if p.get("type", 0) in kinds else None
         for column in config.get("grid", {}).get("columns", []) for p in column.get("panels", [])]
print("  languages   " + ", ".join(config.get("languages", [])))
print("  grid        " + ", ".join(n for n in names if n))
PY
kinds() { tail -n +"$((COUNTLY_BEFORE + 1))" "$WORK/countly.out" | grep -o "$1" | wc -l | tr -d ' '; }
echo "  analytics   begin_session $(kinds begin_session=), events $(kinds events=), end_session $(kinds end_session=) (requests in $WORK/countly.out)"
echo "  pictures of the first run, one per stage"
sed -n 's/^Log: vistel: picture //p' "$LOGS/first.log" | sed 's/^/    /'
echo "  the scripted walk ($HERE/walk.script, log in $LOGS/walk.log), by taps alone"
sed -n 's/^Log: vistel: picture //p' "$LOGS/walk.log" | sed "s|^|    $SHOTS/|"
exit 0
