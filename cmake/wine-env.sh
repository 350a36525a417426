# Sourced: prepares what Windows test programs need under Wine and exports it.
# - an X display (our own Xvfb unless DISPLAY is set),
# - one Wine prefix, reused across runs (the first creation takes minutes),
# - a persistent wineserver, so each program starts in a fraction of a second.
dorpane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$dorpane_root/.cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi

# Creating a prefix runs a 32-bit installer under qemu: minutes. With
# dorpane_wine_background=1 it runs in the background and dorpane_wine_ready
# waits for it; tests must call that first.
dorpane_prepare_prefix() {
  mkdir -p "$WINEPREFIX"
  # A server that stays up between programs; one already running is fine.
  wineserver -p 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX (once; takes a few minutes)" >&2
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
  fi
  # Text in test drawings and in the viewer needs a font in the prefix.
  cp -u /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
dorpane_wine_ready() {
  [ -z "${dorpane_prefix_job:-}" ] || wait "$dorpane_prefix_job"
}
if [ "${dorpane_wine_background:-0}" = 1 ]; then
  dorpane_prepare_prefix &
  dorpane_prefix_job=$!
else
  dorpane_prepare_prefix
fi
