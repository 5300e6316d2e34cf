# Sourced by run.sh and test.sh: installs the Debian packages a step needs.
# As root it runs apt-get itself, otherwise through sudo; without either it
# prints the one apt-get line to run as root and stops.
need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local line="apt-get update && apt-get install -y ${missing[*]}"
  local as=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Run this as root, then start again:" >&2
      echo "  $line" >&2
      exit 1
    fi
    as=(sudo)
  fi
  echo "Installing the missing Debian packages: ${missing[*]}"
  if ! "${as[@]}" apt-get update -qq ||
     ! "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
    echo "Installing failed. Run this as root, then start again:" >&2
    echo "  $line" >&2
    exit 1
  fi
}
