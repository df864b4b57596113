#!/usr/bin/env bash
# Runs COMMAND with the Slovak and Czech locales that the tests work in, made
# here as Debian's locales package makes them, into a folder of the test's
# own (LOCPATH), and with no language chosen but by LANG. xx_XX.UTF-8 is a
# language that nothing translates, with the C locale's conventions: without
# a locale of that name, Qt 6.8 would note at start that the locale is
# missing, which is not what the tests look for.
#   in_languages.sh COMMAND...
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
make_work
for made in sk_SK:sk_SK cs_CZ:cs_CZ C:xx_XX; do
    # localedef warns of what it finds odd in a locale's sources, and says so
    # in its exit code; the locale is made all the same.
    localedef -i "${made%:*}" -f UTF-8 "$WORK/${made#*:}.UTF-8" >"$WORK/localedef.out" 2>&1 ||
        [[ -e $WORK/${made#*:}.UTF-8/LC_MESSAGES ]] || fail "localedef $made: $(cat "$WORK/localedef.out")"
done
export LOCPATH=$WORK
unset LANGUAGE LC_ALL LC_MESSAGES
"$@"
