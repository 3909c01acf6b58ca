#!/usr/bin/env bash
# Every Debian package that provides something the build found must be installed by the bootstrap
# script: listed in scripts/packages.txt, or pulled in by a listed package.
set -euo pipefail
list="$1"; cache="$2"; cmakelists="$3"
command -v dpkg >/dev/null || { echo "no dpkg here; nothing to check"; exit 0; }

listed=$(grep -vE '^\s*(#|$)' "$list" | awk '{print $1}' | sort -u)
closure=$( { echo "$listed"; apt-cache depends --recurse --installed --no-recommends --no-suggests \
  --no-conflicts --no-breaks --no-replaces --no-enhances $listed 2>/dev/null | grep -v '^ ' ; } \
  | sed 's/:.*//' | sort -u)

paths=()
while IFS='=' read -r key value; do
  case "$key" in
    OPENGL_glu*) ;;  # optional; Qt does not need it
    *_DIR:*|*_LIBRARY:*|*_INCLUDE_DIR:*|*_EXECUTABLE:*|*_PROGRAM:*|CMAKE_CXX_COMPILER:*|CMAKE_MAKE_PROGRAM:*)
      [[ -e "$value" ]] && paths+=("$(readlink -f "$value")") ;;
  esac
done < <(grep -E '^[A-Za-z0-9_]+:[A-Z]+=' "$cache")
for module in $(grep -ohE 'pkg_check_modules\([A-Z_]+ REQUIRED IMPORTED_TARGET [a-z0-9_.+-]+' \
                 "$cmakelists" 2>/dev/null | awk '{print $4}'); do
  pc="$(pkg-config --variable=pcfiledir "$module")/$module.pc"
  [[ -e "$pc" ]] && paths+=("$(readlink -f "$pc")")
done

missing=0
for p in "${paths[@]}"; do
  owner=$(dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1 | cut -d, -f1) || true
  [[ -z "$owner" ]] && continue   # built or placed by hand, not a package
  if ! grep -qx "$owner" <<<"$closure"; then
    echo "the build uses $p from package $owner, which scripts/packages.txt does not install"
    missing=1
  fi
done
echo "checked ${#paths[@]} files the build found"
exit $missing
