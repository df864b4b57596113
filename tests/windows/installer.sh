#!/usr/bin/env bash
# The Windows installer as an administrator and a learner meet it, under Wine
# with a prefix of its own on a private X display: silent installation into
# the 64-bit Program Files, the same files as the zip, the entry in the list of
# installed programs, the Start menu's shortcut, the installed program's
# window; this version over the release before; the same version again, a
# newer version over it, an older one refused with its message; and silent
# removal, after which nothing of the program is left. The other versions are
# made of the same WiX source and installed files, with make-msi.
#   installer.sh cisla-<version>-win64.msi cisla-<version>-win64.zip STAGE VERSION
# STAGE is the folder the program was installed into to make the installer.
MSI=$(realpath "$1")
ZIP=$(realpath "$2")
STAGE=$(realpath "$3")
VERSION=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source_dir=$here/../..
helper() { python3 "$here/installer.py" "$@"; }

start_wine
drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/cisla
python3 -m zipfile -e "$ZIP" "$WORK/zip"
from_zip=$WORK/zip/$(basename "$ZIP" .zip)

# msiexec ACTION FILE.msi ARGS...: run from the package's folder, as a Unix
# path would read as an option.
msiexec() {
    (cd "$(dirname "$2")" && timeout 300 wine msiexec "$1" "$(basename "$2")" "${@:3}")
}
# The same, failing with WHAT unless it ends with exit code 0.
msiexec_ok() { # what action file.msi args...
    local what=$1 code=0
    shift
    msiexec "$@" || code=$?
    [[ $code -eq 0 ]] || fail "$what: exit code $code"
}

# The installed program's entries in the list of installed programs, one a
# line: product code, name, version, publisher, no Modify, no Repair.
entries() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ { key = $0; sub(/.*\\/, "", key) }
             $1 ~ /^(DisplayName|DisplayVersion|Publisher|NoModify|NoRepair)$/ {
                 name = $1; $1 = $2 = ""; sub(/^ +/, ""); value[key, name] = $0; keys[key] }
             END { for (k in keys) if (value[k, "DisplayName"] == "cisla")
                       print k, value[k, "DisplayName"], value[k, "DisplayVersion"],
                             "\"" value[k, "Publisher"] "\"", value[k, "NoModify"], value[k, "NoRepair"] }'
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
expect_entry() { # version msi
    local list
    list=$(entries)
    [[ "$list" == "$(product_code "$2") cisla $1 \"the cisla developers\" 0x1 0x1" ]] ||
        fail "the list of installed programs holds, for cisla: ${list:-nothing}; expected version $1 of $2"
}
# The installed files are the zip's, byte for byte, with nothing more.
expect_files() {
    [[ ! -e "$drive/Program Files (x86)/cisla" ]] || fail "installed into Program Files (x86)"
    diff -r "$from_zip" "$installed" >&2 || fail "the installed files are not the zip's ($1)"
}
# A Windows path in the prefix as a Unix one.
unix_path() { local path=${1//\\//}; echo "$drive/${path#[Cc]:/}"; }

# What the installer holds, and the versions around this one, made again of
# the same source and files.
helper tables "$MSI" "$VERSION" || fail "the installer's tables"
read -r lower higher < <(helper neighbours "$VERSION")
make_msi() { "$source_dir/packaging/windows/make-msi" "$STAGE" "$1" "$WORK/cisla-$1-win64.msi" >/dev/null; }
make_msi "$higher"
make_msi "$lower"
mkdir "$WORK/again"
"$source_dir/packaging/windows/make-msi" "$STAGE" "$VERSION" "$WORK/again/$(basename "$MSI")" >/dev/null
[[ "$(product_code "$WORK/again/$(basename "$MSI")") $(package_code "$WORK/again/$(basename "$MSI")")" == \
   "$(product_code "$MSI") $(package_code "$MSI")" ]] || fail "the same version made again is another product or package"
[[ "$(product_code "$WORK/cisla-$higher-win64.msi")" != "$(product_code "$MSI")" ]] ||
    fail "version $higher has the product code of $VERSION"

helper snapshot "$WINEPREFIX" "$WORK/before.json"

# Where the release before is installed, this version's installer replaces
# it: one entry, this version's, and this version's files alone. The release
# before, 1.0.0, is made again of the same WiX source and make-msi, and of the
# files it shipped: named as this version's, but for Qt 6.4's style plugin,
# qwindowsvistastyle.dll, where Qt 6.8 has qmodernwindowsstyle.dll. It is then
# removed, and this version goes on a prefix without it.
released=1.0.0
if [[ $VERSION != "$released" ]]; then
    cp -a "$STAGE" "$WORK/stage-$released"
    mv "$WORK/stage-$released/styles/qmodernwindowsstyle.dll" "$WORK/stage-$released/styles/qwindowsvistastyle.dll"
    "$source_dir/packaging/windows/make-msi" "$WORK/stage-$released" "$released" "$WORK/cisla-$released-win64.msi" \
        >/dev/null
    msiexec_ok "installing $released" /i "$WORK/cisla-$released-win64.msi" /qn
    expect_entry "$released" "$WORK/cisla-$released-win64.msi"
    [[ -f $installed/styles/qwindowsvistastyle.dll ]] || fail "$released did not install its style plugin"
    msiexec_ok "installing $VERSION over $released" /i "$MSI" /qn
    expect_entry "$VERSION" "$MSI"
    expect_files "$VERSION over $released"
    msiexec_ok "removing $VERSION after the upgrade" /x "$MSI" /qn
    [[ -z "$(entries)" ]] || fail "still in the list of installed programs: $(entries)"
fi

# Silent installation.
msiexec_ok "msiexec /i $(basename "$MSI") /qn" /i "$MSI" /qn
expect_files "version $VERSION"
/usr/bin/python3 "$source_dir/tests/desktop/windows_resources.py" --installed "$installed" "$VERSION" >/dev/null ||
    fail "the installed program: $(/usr/bin/python3 "$source_dir/tests/desktop/windows_resources.py" --installed "$installed" "$VERSION" | grep FAIL)"
expect_entry "$VERSION" "$MSI"

# The entry's icon (Windows Installer keeps it with the product), the program's.
icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
       awk '$1 == "ProductIcon" { $1 = $2 = ""; sub(/^ +/, ""); print }')
if [[ -z "$icon" ]] || ! cmp -s "$(unix_path "$icon")" "$source_dir/resources/cisla.ico"; then
    fail "the entry's icon is not the program's: ${icon:-none}"
fi

# The Start menu's shortcut: to the installed program, started in its
# folder, with its icon. (Wine puts it into the user's Start menu where
# Windows puts it into the one of all users.)
mapfile -t links < <(find "$drive/ProgramData/Microsoft/Windows/Start Menu" \
                          "$drive/users/"*/AppData/Roaming/Microsoft/Windows/Start\ Menu -iname '*.lnk')
[[ ${#links[@]} -eq 1 && "${links[0]}" == */Programs/cisla.lnk ]] || fail "Start menu shortcuts: ${links[*]:-none}"
{ read -r target; read -r folder; read -r link_icon; } < <(helper shortcut "${links[0]}")
[[ "$target" == 'C:\Program Files\cisla\cisla.exe' ]] || fail "the shortcut starts $target"
[[ "${folder%\\}" == 'C:\Program Files\cisla' ]] || fail "the shortcut starts in $folder"
cmp -s "$(unix_path "${link_icon%,*}")" "$source_dir/resources/cisla.ico" || fail "the shortcut's icon: $link_icon"

# The installed program passes the window check, started where the shortcut starts it.
window_check "$installed"

# The same version again changes nothing.
msiexec_ok "installing $VERSION again" /i "$MSI" /qn
expect_entry "$VERSION" "$MSI"
expect_files "$VERSION again"

# A newer version replaces it: one entry, the new version.
msiexec_ok "installing $higher over $VERSION" /i "$WORK/cisla-$higher-win64.msi" /qn
expect_entry "$higher" "$WORK/cisla-$higher-win64.msi"
expect_files "$higher over $VERSION"

# An older one is refused, silently with an exit code, and with a message
# when the installer has a user interface (Wine reports what the message box
# says).
code=0
msiexec /i "$WORK/cisla-$lower-win64.msi" /qn || code=$?
[[ $code -ne 0 ]] || fail "installing $lower over $higher silently was not refused"
WINEDEBUG=+msgbox msiexec /i "$WORK/cisla-$lower-win64.msi" /qb 2>"$WORK/msgbox.log" &
installer=$!
box=$(wait_window 60 '^Install Failed$') ||
    fail "installing $lower over $higher showed no message"
message="A newer version of cisla is already installed. To go back to version $lower, remove the newer one first."
wait_until 10 grep -qF "L\"$message\"" "$WORK/msgbox.log" ||
    fail "the message was not '$message': $(grep -a msgbox "$WORK/msgbox.log")"
xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1 || true
code=0
wait "$installer" || code=$?
[[ $code -ne 0 ]] || fail "installing $lower over $higher was not refused"
expect_entry "$higher" "$WORK/cisla-$higher-win64.msi"
expect_files "$lower refused"

# Silent removal leaves nothing of the program.
msiexec_ok "msiexec /x cisla-$higher-win64.msi /qn" /x "$WORK/cisla-$higher-win64.msi" /qn
[[ -z "$(entries)" ]] || fail "still in the list of installed programs: $(entries)"
timeout 120 wineserver -w || fail "Wine did not settle after the removal"
helper snapshot "$WINEPREFIX" "$WORK/after.json"
helper leftovers "$WORK/before.json" "$WORK/after.json" || fail "the removal left the above"
echo "Windows installer under Wine: ok"
