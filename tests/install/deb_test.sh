#!/bin/bash
# Builds the Debian package (make deb: lintian clean), installs it on this machine with apt-get,
# runs korvala-cli and the window from it, and removes it again. Changes the machine's packages,
# so it runs only when KORVALA_TEST_DEB=1.
set -euo pipefail
if [ "${KORVALA_TEST_DEB:-}" != 1 ]; then
    echo "skipped: set KORVALA_TEST_DEB=1 to build, install and remove the package"
    exit 77
fi
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
if dpkg-query -W -f='${Status}' korvala 2>/dev/null | grep -q 'ok installed'; then
    echo "a korvala package is installed already; it is left alone and nothing is tested"
    exit 1
fi
OUT=$(mktemp -d /tmp/korvala-deb.XXXXXX)
PROFILE=$(mktemp -d /tmp/korvala-deb-profile.XXXXXX)
APP=""
cleanup() {
    [ -n "$APP" ] && kill "$APP" 2>/dev/null || true
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvala >/dev/null 2>&1 || true
    rm -rf "$OUT" "$PROFILE"
}
trap cleanup EXIT

make -C "$SOURCE" deb DEB_OUT="$OUT"
DEB=$(ls "$OUT"/korvala_*.deb)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB"

[ "$(command -v korvala-cli)" = /usr/bin/korvala-cli ]
korvala-cli --version
korvala-cli --version | grep -q '^korvala-cli 1\.'
for f in /usr/share/bash-completion/completions/korvala-cli \
         /usr/share/zsh/vendor-completions/_korvala-cli /usr/share/man/man1/korvala.1.gz \
         /usr/share/man/de/man1/korvala-cli.1.gz \
         /usr/share/korvala/help/index.html /usr/share/applications/org.korvala.Korvala.desktop; do
    [ -f "$f" ] || { echo "missing: $f"; exit 1; }
done

# The window, offscreen, on a disc image made by the installed disc maker: it must come up and
# stay up on the package's own private libraries.
export HOME=$PROFILE/home XDG_CONFIG_HOME=$PROFILE/config XDG_DATA_HOME=$PROFILE/data
export XDG_RUNTIME_DIR=$PROFILE/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME/korvala" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
korvala-make-disc "$PROFILE/disc.cue" 150 75 >/dev/null
echo "$PROFILE/disc.cue" > "$XDG_CONFIG_HOME/korvala/virtual-drives"
korvala >"$PROFILE/korvala.out" 2>&1 &
APP=$!
sleep 3
if ! kill -0 "$APP" 2>/dev/null; then
    echo "the installed korvala ended early:"; cat "$PROFILE/korvala.out"; exit 1
fi
grep -q /usr/lib/korvala/libkorvala_drives.so "/proc/$APP/maps" ||
    { echo "korvala does not run on the package's libraries"; exit 1; }
kill "$APP"
wait "$APP" 2>/dev/null || true
APP=""

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvala
if [ -e /usr/bin/korvala ]; then echo "korvala is still there after removal"; exit 1; fi
