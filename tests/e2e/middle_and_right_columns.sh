#!/usr/bin/env bash
# The middle and right columns through the real program, as a user works them,
# and a refused entry in the right column answered with OK.
EXE=$1
source "$(dirname "$0")/lib.sh"
start_display
start_app

type_entry 2 1011
press_button 2
type_entry 2 '$10'
press_button 2
expected=$'z_bin_do_dec\n1011 cislo_2\n11 visledok\n16 cislo_2\n8 visledok'
expect_memo 2 "$expected" "middle memo"

type_entry 3 2147483647
press_button 3
expected=$'scita_1_10_nasobkov_cisla\n2147483647\n-2\n2147483645\n-4\n2147483643\n-6\n2147483641\n-8\n2147483639\n-10\n2147483593'
expect_memo 3 "$expected" "right memo"

type_entry 3 '1.5'
press_button 3
wait_box
xdotool key Return
wait_box_gone
expect_memo 3 "$expected" "refused entry changed the right memo"
type_entry 3 -4
press_button 3
expected+=$'\n-4\n-8\n-12\n-16\n-20\n-24\n-28\n-32\n-36\n-40\n-220'
expect_memo 3 "$expected" "right memo after OK"

echo "middle and right columns: ok"
