#!/usr/bin/env bash
# The packager's path, checked end to end on the Release build of scripts/package.sh:
#   - cmake --install into a DESTDIR installs exactly the files the package holds;
#   - dpkg-deb -c lists the three programs, the desktop entry, the icon, the man pages, the
#     sample tapes and the documentation;
#   - the package unpacked with dpkg-deb -x into a scratch root: its programs answer --version
#     with project()'s version, and its tavrelo-cli renders the installed samples byte for byte
#     as the golden files in data/;
#   - the desktop entry passes desktop-file-validate.
# Ends with the package's size and its Depends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_RELEASE_BUILD_DIR:-$root/build-release}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

deb=$("$root/scripts/package.sh")
version=$(sed -n 's/^project(Tavrelo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n "$version" ]] || fail "no version in project()"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/destdir" cmake --install "$build" >/dev/null
(cd "$work/destdir" && find . -type f -printf '/%P\n' | sort) >"$work/installed"
# With its folders left out (they end in /), the listing names the files the package holds.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" >&2 || fail "cmake --install and the package differ"

expected=(
  /usr/bin/tavrelo /usr/bin/tavrelo-cli /usr/bin/tavrelo-register
  /usr/share/applications/tavrelo.desktop
  /usr/share/icons/hicolor/scalable/apps/tavrelo.svg
  /usr/share/icons/hicolor/48x48/apps/tavrelo.png
  /usr/share/icons/hicolor/256x256/apps/tavrelo.png
  /usr/share/man/man1/tavrelo-cli.1.gz /usr/share/man/man1/tavrelo-register.1.gz
  /usr/share/doc/tavrelo/README.md /usr/share/doc/tavrelo/CHANGELOG.md
)
for sample in "$root"/data/*; do expected+=("/usr/share/tavrelo/$(basename "$sample")"); done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/packaged" || fail "the package lacks $file"
done

installed=$work/root
dpkg-deb -x "$deb" "$installed"
for program in tavrelo tavrelo-cli tavrelo-register; do
  answer=$("$installed/usr/bin/$program" --version)
  [[ "$answer" == "$program $version" ]] ||
    fail "$program --version says \"$answer\", not \"$program $version\""
done
for page in tavrelo-cli tavrelo-register; do
  zcat "$installed/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} \"1\" .*\"$page $version\"" ||
    fail "the man page of $page has no title line for version $version"
done
desktop-file-validate "$installed/usr/share/applications/tavrelo.desktop" ||
  fail "the desktop entry is not valid"

# Rendered in a folder of its own: a document that fails to render (tape-20-29 holds one on
# purpose) leaves error.log there, and a note on standard error.
mkdir "$work/run"
for xml in "$installed"/usr/share/tavrelo/*.xml; do
  name=$(basename "$xml" .xml)
  (cd "$work/run" && "$installed/usr/bin/tavrelo-cli" render "$xml" --output "$name.all.txt" \
    2>"$name.err") || { cat "$work/run/$name.err" >&2; fail "tavrelo-cli render $name.xml failed"; }
  cmp "$work/run/$name.all.txt" "$root/data/$name.all.txt" ||
    fail "the installed tavrelo-cli renders $name.xml unlike data/$name.all.txt"
done

echo "check-package: $(basename "$deb"): $(stat -c %s "$deb") bytes," \
  "$(wc -l <"$work/packaged") files, installed programs and samples work" >&2
echo "check-package: Depends: $(dpkg-deb -f "$deb" Depends)" >&2
