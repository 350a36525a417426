# Sourced: prepares what Windows test programs need under Wine and exports it.
# - an X display (our own Xvfb unless DISPLAY is set),
# - one Wine prefix, reused across runs (the first creation takes minutes),
# - a persistent wineserver, so each program starts in a fraction of a second.
dorpane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$dorpane_root/.cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# Xvfb picks a free display number itself (-displayfd), stale lock files of
# servers that died included, and reports it once it accepts connections.
# dorpane_stop_display ends it; scripts that finish call it.
if [ -z "${DISPLAY:-}" ]; then
  dorpane_display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dorpane_display_file" >/dev/null 2>&1 &
  dorpane_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$dorpane_display_file" ] && break; sleep 0.1; done
  if [ -s "$dorpane_display_file" ]; then
    export DISPLAY=":$(tr -d '[:space:]' <"$dorpane_display_file")"
  else
    echo "wine-env.sh: Xvfb did not start; Windows programs need a display" >&2
  fi
  rm -f "$dorpane_display_file"
fi
dorpane_stop_display() {
  [ -z "${dorpane_xvfb_pid:-}" ] || kill "$dorpane_xvfb_pid" 2>/dev/null || true
}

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
  # Text in test drawings and in the viewer needs fonts in the prefix: DejaVu
  # and Liberation in the system's font folder, and Liberation Mono only in
  # the user's own (where Windows 10 and later install a user's fonts), so
  # tests can tell that both folders are read. The Noto families (Debian's
  # fonts-noto-core and fonts-noto-mono) are the resvg suite's test fonts,
  # which the fidelity report draws with.
  cp -u /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
        /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf \
        /usr/share/fonts/truetype/liberation/LiberationSerif-*.ttf \
        /usr/share/fonts/truetype/noto/Noto*.ttf \
        "$WINEPREFIX/drive_c/windows/Fonts/"
  local user_fonts="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Microsoft/Windows/Fonts"
  mkdir -p "$user_fonts"
  cp -u /usr/share/fonts/truetype/liberation/LiberationMono-*.ttf "$user_fonts/"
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
