#!/usr/bin/env bash
# The Debian package as a new user gets it: built with CPack, passed by
# lintian, unpacked into a scratch root, checked the way a desktop finds the
# program in its menu, and its program started on a private X display.
#   package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
source "$(dirname "$0")/../e2e/lib.sh"

rm -rf "$work" && mkdir -p "$work"
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)

# What it depends on is there, so dpkg would install it on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "Depends not met: $depends"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
version=$(dpkg-deb -f "$deb" Version)
desktop=$(ls "$share"/applications/*.desktop)
id=$(basename "$desktop" .desktop)
metainfo=$share/metainfo/$id.metainfo.xml

# The software centre's description, by AppStream's validator, with every note
# it has (--pedantic) but two that the releases disagree on. AppStream 1.0
# (Debian 13) asks for a homepage, which the program does not have; rather
# than make one up, its warning url-homepage-missing is let pass. AppStream
# 0.16 (Debian 12) does not know the <developer> element that 1.0 asks for, and
# notes it as an unknown tag.
appstream_notes() { # command...: its notes, less those two; all it said if it failed otherwise
    local said code=0
    said=$("$@" 2>&1) || code=$?
    if ((code != 0)) && ! grep -q ': url-homepage-missing$' <<<"$said"; then
        echo "$said (exit code $code)"
    fi
    grep '^[EWIP]: ' <<<"$said" | grep -Ev ': (url-homepage-missing|unknown-tag developer)$' || true
}
notes=$(appstream_notes appstreamcli validate --pedantic --no-net "$metainfo")
[[ -z $notes ]] || fail "appstreamcli validate --pedantic: $notes"
notes=$(appstream_notes appstreamcli validate-tree --no-net "$root")
[[ -z $notes ]] || fail "appstreamcli validate-tree: $notes"

# Debian's own checker: no error and no warning. Its AppStream tag (on the
# releases whose lintian has it) is the validator's verdict above, which is
# left to that check. Informational tags are shown and pass: today the
# compiler's version note left in the .comment section by CPack's strip (a few
# bytes), and no immediate binding (Debian's default build flags do not ask
# for it either; it would resolve every Qt symbol at start-up).
appstream_tag=appstream-metadata-validation-failed
lintian-explain-tags "$appstream_tag" >/dev/null 2>&1 || appstream_tag=
tags=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 \
    ${appstream_tag:+--suppress-tags "$appstream_tag"} "$deb" 2>&1) || { echo "$tags"; fail "lintian"; }
grep -v "running with root privileges" <<<"$tags" || true

# The licence, the history of this version, and the manual page.
grep -qx 'Copyright: 2026 the cisla developers' "$share/doc/cisla/copyright" || fail "copyright holder"
grep -q 'MIT' "$share/doc/cisla/copyright" || fail "the copyright file does not name the MIT licence"
zcat "$share/doc/cisla/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's last entry is not version $version"
man=$share/man/man1/cisla.1.gz
# gzip -9n: best compression, and no file name or time stamp before it.
[[ $(file -b "$man") == "gzip compressed data, max compression, from Unix, original size"* ]] ||
    fail "$man: $(file -b "$man")"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man")
[[ $page == *"cisla $version"* ]] || fail "the manual page is not of version $version"

# The menu entry and what the software centre shows.
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
grep -q '<name>the cisla developers</name>' "$metainfo" || fail "the metainfo names no developer"
# Both in each language the program speaks (translations/cisla_LANG.ts):
# every text that has a translation key has it in that language.
for ts in "$(dirname "$0")"/../../translations/cisla_*.ts; do
    lang=$(basename "$ts" .ts)
    lang=${lang#cisla_}
    for key in Name GenericName Comment Keywords; do
        [[ $(grep -c "^$key=" "$desktop") == $(grep -c "^$key\[$lang\]=" "$desktop") ]] ||
            fail "the menu entry has no ${key}[$lang]"
    done
    for element in name summary p li; do
        [[ $(grep -c "<$element>" "$metainfo") == $(grep -c "<$element xml:lang=\"$lang\">" "$metainfo") ]] ||
            fail "the metainfo has not every <$element> in $lang"
    done
done

# The entry starts bin/cisla and shows an icon the theme has in every size.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == cisla && -x $root/usr/bin/cisla ]] || fail "Exec=$(entry Exec)"
icon=$(entry Icon)
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    # ImageMagick 7 (Debian 13) adds the channel count: "srgba 4.0".
    [[ $(identify -format '%wx%h %[channels]' "$png" 2>/dev/null) =~ ^${size}x$size\ srgba( |$) ]] ||
        fail "$png: $(identify "$png" 2>&1)"
done
[[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon.svg"

# The installed program starts, shows its window with the icon built into it
# (no icon theme is installed here), and ends when the window is closed.
EXE=$root/usr/bin/cisla
start_display
start_app
icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[[ $icons == *"Icon (16 x 16) Icon (32 x 32)"* ]] || fail "window icon: $icons"
# Docks and task bars match the window to its menu entry by its class.
class=$(xprop -id "$WIN" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')
[[ $class == "$(entry StartupWMClass)" ]] || fail "window class $class, entry $(entry StartupWMClass)"
xdotool key --clearmodifiers alt+F4
expect_exit 0
echo "package: ok ($(basename "$deb"))"
