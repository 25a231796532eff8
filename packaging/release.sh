#!/usr/bin/env bash
# `make release`: builds every release file, each from a clean build whose tests passed and
# whose checks pass, and collects them in dist/ with a SHA256SUMS that `sha256sum -c` accepts.
# Stops at the first failure and names it; dist/ is then left out.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release files, one to a line: the preset it is built with, the file it leaves in
# build/<preset>/ (@VERSION@ is the project's version), and the command that makes and checks
# it once the preset's tests have passed.
release_files=(
  "default  brellnx_@VERSION@_amd64.deb  packaging/check.sh default"
  "arm64    brellnx_@VERSION@_arm64.deb  packaging/check.sh arm64"
  "armhf    brellnx_@VERSION@_armhf.deb  packaging/check.sh armhf"
  "windows  brellnx-@VERSION@-win64.zip  packaging/windows_zip.sh build/windows build/windows"
)

fail() { echo "make release: $*" >&2; exit 1; }

rm -rf dist
made=()
for entry in "${release_files[@]}"; do
  read -r preset file command <<<"$entry"
  echo "== preset $preset: a clean build, its tests, then $command"
  rm -rf "build/$preset"
  make test PRESET="$preset" || fail "${file//@VERSION@/*}: the build or the tests of preset $preset failed"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
  [ -n "$version" ] || fail "${file//@VERSION@/*}: no project version in build/$preset/CMakeCache.txt"
  file=build/$preset/${file//@VERSION@/$version}
  rm -f "$file"
  $command || fail "${file##*/}: $command failed"
  [ -f "$file" ] || fail "${file##*/}: $command did not leave $file"
  made+=("$file")
done

mkdir dist
cp "${made[@]}" dist/
(cd dist && sha256sum -- "${made[@]##*/}" >SHA256SUMS && sha256sum --quiet -c SHA256SUMS) ||
  fail "SHA256SUMS: the files in dist/ do not match their sums"
echo "make release: dist/ holds"
(cd dist && ls -l -- "${made[@]##*/}" SHA256SUMS)
