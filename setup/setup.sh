#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine, idempotently: the Debian
# packages listed in setup/debian-packages.txt, the npm packages pinned by setup/package-lock.json,
# the font files of resources/fonts.tsv, and the locales the tests need. Safe to run again; fast
# when nothing is missing.
# Downloads come only from Debian's packages and the npm registry.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")

say() { printf 'setup: %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# 1. Debian packages: install only those that are not installed yet.
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')
missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${#missing[@]} Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# 2. npm packages (font families that ship whole TTF or OTF files), pinned by the lock file.
if [ -f "$here/package-lock.json" ]; then
  stamp="$here/node_modules/.lock-installed"
  if [ ! -f "$stamp" ] || ! cmp -s "$here/package-lock.json" "$stamp"; then
    command -v npm >/dev/null || { say "npm is missing: install Node.js and npm"; exit 1; }
    say "installing npm packages"
    (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    cp "$here/package-lock.json" "$stamp"
  fi
fi

# 3. Font files into resources/fonts under their exact names, from the first source that exists.
if [ -f "$top/resources/fonts.tsv" ]; then
  /usr/bin/python3 "$here/install_fonts.py" "$top/resources/fonts.tsv" "$top/resources/fonts" "$here/node_modules"
fi
# 4. Locales the tests switch to, generated once: each is enabled in /etc/locale.gen and
#    locale-gen runs only when one of them is missing.
generate=0
for name in de_DE.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qix "${name%%.*}.utf-\?8"; then
    line="$name UTF-8"
    if grep -q "^# *$line\$" /etc/locale.gen 2>/dev/null; then
      as_root sed -i "s/^# *$line\$/$line/" /etc/locale.gen
    elif ! grep -q "^$line\$" /etc/locale.gen 2>/dev/null; then
      echo "$line" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    generate=1
  fi
done
if [ "$generate" -eq 1 ]; then
  say "generating locales"
  as_root locale-gen >/dev/null
fi
say "ready"
