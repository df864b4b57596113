#!/usr/bin/env bash
# The committed PNG images are what resources/icon/render makes of cisla.svg
# today, pixel for pixel: a changed picture was rendered again.
#   icon_images.sh ICON_DIR WORK_DIR
set -euo pipefail
icons=$1 work=$2
mkdir -p "$work"
status=0
for size in 256 128 64 48 32 16; do
    rsvg-convert --width "$size" --height "$size" --output "$work/cisla-$size.png" "$icons/cisla.svg"
    differ=$(compare -metric AE "$work/cisla-$size.png" "$icons/cisla-$size.png" null: 2>&1) || true
    if [[ $differ != 0 ]]; then
        echo "FAIL: cisla-$size.png differs from cisla.svg in $differ pixels: run resources/icon/render" >&2
        status=1
    fi
done
exit $status
