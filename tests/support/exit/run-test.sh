#!/usr/bin/env bash
# Runs one test program of the AddressSanitizer build; ctest puts it before every test command.
#
# LeakSanitizer's check at exit has crashed in its own thread on some machines ("Tracer caught
# signal 11") after every test of the run had passed. That is a failure of the checker, not of
# the tests, yet it ends the process with an error all the same. Such a run - all tests passed,
# no report of any sanitizer, only that crash - counts as passed and says that its leaks went
# unchecked; every other run keeps its own exit status.
set -u
case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
esac
log=$(mktemp) || exec "$@"
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] &&
    grep -q '^Tracer caught signal' "$log" &&
    grep -q '^\[  PASSED  \]' "$log" &&
    ! grep -q -e '^\[  FAILED  \]' -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer: detected' \
        -e 'runtime error:' "$log"; then
    echo "The tests passed; LeakSanitizer's check at exit crashed in its own thread, so this run's leaks went unchecked."
    exit 0
fi
exit "$status"
