# Sourced by the X11 test scripts. until_state COMMAND...: runs COMMAND until it succeeds. No
# tool tells of a window being mapped or repainted, so the X server is asked again every tenth
# of a second; only a stuck program runs into the limit of 100 seconds, which fails the test.
until_state() {
    deadline=$(($(date +%s) + 100))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
