#!/usr/bin/env bash
# Checks a built Debian package: its control fields, that every file lands
# where it belongs with sane modes, that the desktop entry and the AppStream
# metadata validate, that the unpacked servoctl runs on its simulator and that
# lintian finds no error.
#
#   check_deb.sh FILE.deb SOURCE_DIR
#   check_deb.sh --build BUILD_DIR SOURCE_DIR   (packs BUILD_DIR first)
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = "--build" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --build BUILD_DIR SOURCE_DIR" >&2; exit 2; }
  if ! cpack -G DEB --config "$2/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
  fi
  debs=("$work"/out/*.deb)
  deb=${debs[0]}
  src=$3
else
  [ $# -eq 2 ] || { echo "usage: $0 FILE.deb SOURCE_DIR" >&2; exit 2; }
  deb=$1
  src=$2
fi

for tool in dpkg-deb desktop-file-validate appstreamcli file lintian; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

field() { dpkg-deb --field "$deb" "$1"; }

# Control fields. The version must be the change log's top entry; the
# library dependencies come from dpkg-shlibdeps, so they name the libraries
# the programs link and no development package.
[ "$(field Package)" = servo-programmer ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
names() { tr ',|' '\n\n' <<< "$1" | sed 's/^ *//; s/[ (].*//'; }
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libhidapi-hidraw0 libudev1; do
  names "$depends" | grep -qxF "$lib" || fail "Depends lacks $lib: $depends"
done
names "$depends" | grep -q -- '-dev$' && fail "Depends names a development package: $depends"
names "$(field Recommends)" | grep -qxF fonts-liberation || fail "Recommends lacks fonts-liberation"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"

root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }
doc=usr/share/doc/servo-programmer

changelog_version=$(zcat "$root/$doc/changelog.Debian.gz" 2> /dev/null | sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p')
[ "$(field Version)" = "$changelog_version" ] ||
  fail "Version $(field Version) is not the change log's top entry '$changelog_version'"

# Where each file belongs: executables in /usr/bin, data readable by all.
executables=(usr/bin/servo-programmer usr/bin/servo-programmer-demo usr/bin/servoctl usr/bin/sfwtool)
metainfo_id=$(sed -n 's:.*<id>\([^<]*\)</id>.*:\1:p' "$src/packaging/servo-programmer.metainfo.xml")
data_files=(
  usr/lib/udev/rules.d/70-servo-programmer.rules
  usr/share/applications/servo-programmer.desktop
  "usr/share/metainfo/$metainfo_id.metainfo.xml"
  usr/share/icons/hicolor/scalable/apps/servo-programmer.svg
  "$doc/manual.html" "$doc/copyright" "$doc/changelog.Debian.gz"
  usr/share/servo-programmer/sample-sim-k3.sfw
)
for image in "$src"/docs/images/*.png; do
  [ -f "$image" ] && data_files+=("$doc/images/$(basename "$image")")
done
for size in 16 24 32 48 64 128 256; do
  data_files+=("usr/share/icons/hicolor/${size}x${size}/apps/servo-programmer.png")
done
manual_pages=()
for page in servo-programmer servo-programmer-demo servoctl sfwtool; do
  [ -f "$src/docs/$page.1" ] && manual_pages+=("usr/share/man/man1/$page.1.gz")
done
data_files+=("${manual_pages[@]}" usr/share/bash-completion/completions/servoctl)

for f in "${executables[@]}"; do
  [ -f "$root/$f" ] || { fail "missing $f"; continue; }
  [ "$(stat -c %a "$root/$f")" = 755 ] || fail "$f has mode $(stat -c %a "$root/$f")"
  file -b "$root/$f" | grep -q 'ELF.*, stripped' || fail "$f is not a stripped ELF program: $(file -b "$root/$f")"
  if ldd "$root/$f" | grep -q 'not found'; then fail "$f needs a library that is not installed"; fi
done
for f in "${data_files[@]}"; do
  [ -f "$root/$f" ] || { fail "missing $f"; continue; }
  [ "$(stat -c %a "$root/$f")" = 644 ] || fail "$f has mode $(stat -c %a "$root/$f")"
done
for size in 16 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/servo-programmer.png
  [ -f "$png" ] && ! file -b "$png" | grep -q "PNG image data, $size x $size" &&
    fail "the ${size}x${size} icon is $(file -b "$png")"
done
for gz in "$doc/changelog.Debian.gz" "${manual_pages[@]}"; do
  [ -f "$root/$gz" ] && ! gzip -t "$root/$gz" && fail "$gz is not a valid gzip file"
done

# The completion loads in bash and offers set's keys.
completion=$root/usr/share/bash-completion/completions/servoctl
if [ -f "$completion" ] && [ -f /usr/share/bash-completion/bash_completion ]; then
  offered=$(bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    COMP_WORDS=(servoctl set a.svo lev); COMP_CWORD=3; COMP_LINE="servoctl set a.svo lev"
    COMP_POINT=${#COMP_LINE}; _servoctl 2>/dev/null; echo "${COMPREPLY[*]}"' _ "$completion")
  [[ $offered == *level1_pwm=* ]] || fail "the bash completion does not offer set's keys: '$offered'"
fi

# Nothing outside /usr, nothing unexpected in it, and every directory 755.
expected=$(printf '%s\n' "${executables[@]}" "${data_files[@]}" | sort)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
extra=$(comm -13 <(echo "$expected") <(echo "$actual"))
[ -z "$extra" ] || fail "unexpected files in the package: $(echo $extra)"
bad_dirs=$(cd "$root" && find . -type d ! -perm 755)
[ -z "$bad_dirs" ] || fail "directories not 755: $(echo $bad_dirs)"
owners=$(dpkg-deb --contents "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root: $owners"

# The installed program finds the manual from its own folder.
[ -f "$root/usr/bin/../share/doc/servo-programmer/manual.html" ] || fail "no manual at bin/../share/doc/servo-programmer"

# The desktop entry, its icon and the metadata agree and validate.
desktop=$root/usr/share/applications/servo-programmer.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
  grep -qx 'Exec=servo-programmer' "$desktop" || fail "the desktop entry does not start servo-programmer"
  grep -qx 'Icon=servo-programmer' "$desktop" || fail "the desktop entry names another icon"
fi
metainfo=$root/usr/share/metainfo/$metainfo_id.metainfo.xml
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the metadata"; }
  grep -q '<launchable type="desktop-id">servo-programmer.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch servo-programmer.desktop"
  grep -q "<release version=\"$(field Version | sed 's/-[^-]*$//')\"" "$metainfo" ||
    fail "the metadata lists no release $(field Version)"
fi

# The unpacked command-line program runs on its simulator.
if [ -x "$root/usr/bin/servoctl" ]; then
  if info=$("$root/usr/bin/servoctl" --sim info 2>&1); then
    grep -q '^Kind: *3$' <<< "$info" || fail "servoctl --sim info printed: $info"
  else
    fail "servoctl --sim info failed: $info"
  fi
fi

# The shipped sample firmware updates the simulated servo, as the manual
# page's example does it.
sample=$root/usr/share/servo-programmer/sample-sim-k3.sfw
if [ -x "$root/usr/bin/servoctl" ] && [ -f "$sample" ]; then
  update=$("$root/usr/bin/servoctl" --sim update "$sample" 2>&1) ||
    fail "servoctl --sim update with the shipped sample failed: $update"
fi

# Debian's own package checks: errors fail, warnings are for a person.
if ! lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): all checks passed"
