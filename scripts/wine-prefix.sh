# Makes a Wine prefix safe for test programs that start in parallel; sourced by run-win32 and
# run-win64 after they have set WINEPREFIX and WINEARCH.
#
# This Wine keeps the server's socket in a directory with a random name under $TMPDIR (or /tmp)
# and records that name in $WINEPREFIX/wineserver. A Wine process that finds no record picks a
# name and writes it, overwriting what another process may have written in the meantime. Two
# processes starting together on a new prefix both do so: the server comes up in one directory
# while the other process waits for it in the other and dies with "chdir to .../server-...: No
# such file or directory" (or, a moment later, each gets a server of its own).
#
# wine_prefix_prepare therefore works under the prefix's lock, before any test program runs: it
# sets the prefix up once and waits until every process of that set-up has ended, then makes sure
# the record exists. Later servers of the prefix start in the recorded directory (it is
# created again under the same name if it has gone), so only the first start needs the lock.
#
# The caller defines two functions: wine_prefix_is_set_up (exit status 0 when nothing is left to
# do) and wine_prefix_set_up.

wineserver=/usr/lib/wine/wineserver

wine_server_dir_is_recorded() {
    [ -s "$WINEPREFIX/wineserver" ]
}

# Exit status 0 when wineboot has set the prefix up for the installed Wine: Wine itself compares
# the timestamp file (a number and a CR LF) with its wine.inf and sets the prefix up again when
# they differ.
wine_prefix_is_booted() {
    local stamp
    [ -f "$WINEPREFIX/.update-timestamp" ] || return 1
    stamp=$(tr -d '\r\n' <"$WINEPREFIX/.update-timestamp") || return 1
    [ -f "$WINEPREFIX/system.reg" ] && [ "$stamp" = "$(stat -c %Y /usr/share/wine/wine.inf)" ]
}

# Runs wineboot through the given Wine loader and waits until the server it started has exited,
# so that the registry is written and no set-up process is left. The prefix comes out the same
# with or without an X server: DISPLAY is dropped for the set-up.
wine_prefix_boot() {
    env -u DISPLAY -u WAYLAND_DISPLAY "$1" wineboot --init
    "$wineserver" -w
}

wine_prefix_prepare() {
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if ! wine_prefix_is_set_up; then
            wine_prefix_set_up
        fi
        if ! wine_server_dir_is_recorded; then
            # Starting the server records and creates its directory; it exits once the test
            # program that follows has connected and ended.
            "$wineserver"
        fi
    ) 9>"$WINEPREFIX.lock"
}
