# Sourced by the scripts that run the program under the window managers people use (set
# `started` to an array, and source wait-for.sh, first).
#   start_window_manager NAME   starts NAME on $DISPLAY (its settings in $HOME) and returns
#                               once it manages the screen; adds its pid to `started`
#   window_managers             the managers the window checks know, with none last

window_managers() {
  echo openbox fluxbox xfwm4 metacity icewm i3 awesome wmaker fvwm twm xmonad herbstluftwm none
}

# Whether a window manager holds the screen: an EWMH one names its check window; one that
# names none (twm, xmonad) at least redirects the root window's children to itself.
window_manager_runs() {
  case $1 in
    twm | xmonad) xwininfo -root -events 2>/dev/null | grep -q SubstructureRedirect ;;
    *) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ;;
  esac
}

start_window_manager() {
  case $1 in
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    # a background of none: without a wallpaper tool fluxbox opens a window to complain
    fluxbox)
      mkdir -p "$HOME/.fluxbox"
      echo 'background: none' >"$HOME/.fluxbox/overlay"
      fluxbox >/dev/null 2>&1 &
      ;;
    # xfwm4 reads its settings over the session bus
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & ;;
    metacity) metacity --no-composite >/dev/null 2>&1 & ;;
    icewm) icewm >/dev/null 2>&1 & ;;
    # a settings file of its own: without one i3 opens its first-start wizard, which takes
    # the keyboard
    i3)
      mkdir -p "$HOME/.config/i3"
      echo 'font pango:DejaVu Sans 8' >"$HOME/.config/i3/config"
      i3 -c "$HOME/.config/i3/config" >/dev/null 2>&1 &
      ;;
    awesome) awesome >/dev/null 2>&1 & ;;
    wmaker) wmaker --no-dock --no-clip >/dev/null 2>&1 & ;;
    fvwm) fvwm >/dev/null 2>&1 & ;;
    twm) twm >/dev/null 2>&1 & ;;
    # started through a link named as its compiled settings would be: without settings it
    # otherwise ends looking for them
    xmonad)
      mkdir -p "$HOME/.xmonad"
      ln -sf /usr/bin/xmonad "$HOME/.xmonad/xmonad-$(uname -m)-linux"
      "$HOME/.xmonad/xmonad-$(uname -m)-linux" >/dev/null 2>&1 &
      ;;
    herbstluftwm) herbstluftwm >/dev/null 2>&1 & ;;
    *)
      echo "unknown window manager: $1" >&2
      return 1
      ;;
  esac
  started+=($!)
  wait_for 60 window_manager_runs "$1"
}
