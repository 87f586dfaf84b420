#!/bin/sh
# Runs a program in a private D-Bus session with an unlocked gnome-keyring and fresh XDG folders,
# so that tests never touch the user's own keyring. The password must not be empty: with an empty
# one gnome-keyring asks on screen. SIGTERM and SIGINT are passed on to the program.
# TAVIK_KEYRING_DATA, when set, names a data folder kept across runs, so a restart finds the keyring.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_DATA_HOME="${TAVIK_KEYRING_DATA:-$scratch/data}" XDG_RUNTIME_DIR="$scratch/run" PID_FILE="$scratch/pid"
mkdir -p "$XDG_DATA_HOME"
dbus-run-session -- sh -c '
  printf "test-password" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  # Wait until the keyring owns the Secret Service name; otherwise D-Bus would start a locked one.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.05
  done
  "$@" &
  echo $! > "$PID_FILE"
  status=0
  wait $! || status=$?
  kill "$keyring" 2>/dev/null || true
  wait "$keyring" 2>/dev/null || true
  exit "$status"' sh "$@" &
session=$!
trap '[ -f "$PID_FILE" ] && kill -TERM "$(cat "$PID_FILE")" 2>/dev/null || true' TERM INT
status=0
# A trapped signal interrupts wait; wait again until the session has really ended.
while kill -0 "$session" 2>/dev/null; do
  status=0
  wait "$session" || status=$?
done
exit "$status"
