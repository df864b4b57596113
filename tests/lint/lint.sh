#!/usr/bin/env bash
# The lint checks, one per run:
#   lint.sh SOURCE_DIR shell    shellcheck on every shell script of scripts/,
#                               tests/ and .ci/ (the sourced ones are read
#                               with the scripts that source them)
#   lint.sh SOURCE_DIR python   pyflakes3 on every Python file
#   lint.sh SOURCE_DIR format   clang-format's check of every C++ file
#                               against .clang-format
#   lint.sh SOURCE_DIR clazy BUILD_DIR
#                               clazy's Qt checks (levels 0 and 1) of the
#                               program's own sources, as BUILD_DIR compiles
#                               them (its compile_commands.json)
# Each fails when it finds no file to check.
set -euo pipefail
root=$(cd "$1" && pwd)
cd "$root"

# The shell scripts: named *.sh, or starting with a shell's #! line.
shell_files() {
    local file
    while IFS= read -r -d '' file; do
        if [[ $file == *.sh ]] || head -n1 "$file" | grep -qE '^#!(/usr/bin/env |/bin/)(ba)?sh'; then
            echo "$file"
        fi
    done < <(find scripts tests .ci -type f ! -path '*/corpus/*' -print0 | sort -z)
}

python_files() { find scripts tests resources packaging -type f -name '*.py' | sort; }

cpp_files() { find app ui convert bench tests -type f \( -name '*.cpp' -o -name '*.h' \) | sort; }

program_sources() { find app ui convert -type f -name '*.cpp' | sort; }

case ${2:-} in
shell)
    mapfile -t files < <(shell_files)
    check=(shellcheck)
    ;;
python)
    mapfile -t files < <(python_files)
    check=(pyflakes3)
    ;;
format)
    mapfile -t files < <(cpp_files)
    check=(clang-format --dry-run --Werror)
    ;;
clazy)
    mapfile -t files < <(program_sources)
    build=${3:?usage: lint.sh SOURCE_DIR clazy BUILD_DIR}
    # Any finding fails the check, whatever the level clazy gives it.
    report=$(clazy-standalone -p "$build" --checks=level0,level1 "${files[@]}" 2>&1) || true
    if grep -E '(warning|error):' <<<"$report"; then
        echo "clazy: findings above" >&2
        exit 1
    fi
    check=(true)
    ;;
*)
    echo "usage: lint.sh SOURCE_DIR shell|python|format|clazy [BUILD_DIR]" >&2
    exit 2
    ;;
esac
((${#files[@]} > 0)) || { echo "FAIL: no file to check for $2" >&2; exit 1; }
echo "$2: ${#files[@]} files"
"${check[@]}" "${files[@]}"
echo "$2: ok"
