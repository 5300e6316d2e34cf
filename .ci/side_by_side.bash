# Sourced by .ci/windows and .ci/arm64, not run on its own: installing what is
# missing, the Linux program of `make test`, and the side-by-side runs of that
# program and a cross-built one on a table of answer sets, which must give the
# same bytes on the console, in the three output files and in the exit status.
# The sourcing script sets `set -euo pipefail` and works from the project's root.

root=$PWD
outputs=(console quelby.out rel_disp.out accel.out)

# At most two parallel compile jobs: the machines are shared.
jobs=$(nproc)
if [ "$jobs" -gt 2 ]; then jobs=2; fi

install_missing() {  # Debian package...
  local need=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
  done
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  fi
}

# The x86-64 Linux program of `make test`, built here when missing;
# PEXMOOR_LINUX_EXE names another build of it. Sets linux_exe.
linux_program() {
  linux_exe=${PEXMOOR_LINUX_EXE:-$root/build/pexmoor}
  if [ ! -x "$linux_exe" ]; then
    echo "== Linux program"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
    cmake --build build -j "$jobs" --target pexmoor
    linux_exe=$root/build/pexmoor
  fi
}

# Runs one program in a fresh folder: answers from a file, console to a file,
# a new session with no controlling terminal, so the key wait ends at once.
# A file name as third argument puts a directory in that file's place.
run_case() {  # folder, answers file, file to block or "", program...
  local folder=$1 answers=$2 blocked=$3
  shift 3
  mkdir -p "$folder"
  if [ -n "$blocked" ]; then mkdir "$folder/$blocked"; fi
  local status=0
  (cd "$folder" && timeout 300 setsid -w "$@" <"$answers" >console) || status=$?
  echo "$status" >"$folder/status"
}

# Every line end is CR LF: as many LF as CR as CR LF.
check_line_ends() {  # file
  local lf cr crlf
  lf=$(tr -cd '\n' <"$1" | wc -c)
  cr=$(tr -cd '\r' <"$1" | wc -c)
  crlf=$(LC_ALL=C grep -c $'\r$' "$1" || true)
  [ "$lf" -eq "$cr" ] && [ "$lf" -eq "$crlf" ]
}

# Compares the two runs of one case, in $dir/$reference_label and
# $dir/$candidate_label, and adds what differs to the array `problems`: for
# each file, the first differing line of both runs and how many lines differ.
compare_runs() {  # dir
  local dir=$1 f a b out line count
  local ra=$reference_label rb=$candidate_label
  local width=$(( ${#ra} > ${#rb} ? ${#ra} : ${#rb} ))
  for f in "${outputs[@]}"; do
    a=$dir/$ra/$f
    b=$dir/$rb/$f
    if [ -d "$a" ] || [ -d "$b" ]; then
      [ -d "$a" ] && [ -d "$b" ] || problems+=("$f: a directory in one run only")
      continue
    fi
    if [ ! -f "$a" ] || [ ! -f "$b" ]; then
      problems+=("$f: missing ($ra: $([ -f "$a" ] && echo present || echo missing), $rb: $([ -f "$b" ] && echo present || echo missing))")
      continue
    fi
    if ! out=$(cd "$dir" && cmp "$ra/$f" "$rb/$f" 2>&1); then
      count=$(diff "$a" "$b" | grep -c '^<' || true)
      problems+=("$f: $out; $count lines differ")
      line=$(sed -n 's/.* line \([0-9]*\).*/\1/p' <<<"$out")
      if [ -n "$line" ]; then
        problems+=("  $(printf "%-${width}s" "$ra") line $line: $(sed -n "${line}{p;q}" "$a" | cat -A)")
        problems+=("  $(printf "%-${width}s" "$rb") line $line: $(sed -n "${line}{p;q}" "$b" | cat -A)")
      fi
    fi
    check_line_ends "$b" || problems+=("$f: the $rb run has line ends other than CR LF")
  done
  local sa sb
  sa=$(cat "$dir/$ra/status")
  sb=$(cat "$dir/$rb/status")
  [ "$sa" = "$sb" ] || problems+=("exit status: $ra $sa, $rb $sb")
}

# Runs every entry of the array `cases`, "name|answers" or "name|answers|file
# to block with a directory", with the command of the array `reference` and
# that of the array `candidate`, each in a fresh folder under the folder
# given, and compares them. The answers go to standard input as one line.
# Prints one line per case, the differences under it, and sets table_failed
# to 1 when any case differs, 0 otherwise. PEXMOOR_KEEP_DIFFERING names a
# folder to keep the runs of differing cases in.
side_by_side() {  # work folder
  local work=$1 entry name answers blocked dir n=0 problems
  table_failed=0
  for entry in "${cases[@]}"; do
    n=$((n + 1))
    IFS='|' read -r name answers blocked <<<"$entry"
    dir=$work/case$n
    mkdir -p "$dir"
    if [ -n "$answers" ]; then printf '%s\n' "$answers" >"$dir/answers"; else : >"$dir/answers"; fi

    run_case "$dir/$reference_label" "$dir/answers" "$blocked" "${reference[@]}"
    run_case "$dir/$candidate_label" "$dir/answers" "$blocked" "${candidate[@]}"

    problems=()
    compare_runs "$dir"
    if [ ${#problems[@]} -eq 0 ]; then
      echo "ok   $name (exit status $(cat "$dir/$candidate_label/status"))"
    else
      table_failed=1
      echo "FAIL $name (answers: \"$answers\")"
      printf '     %s\n' "${problems[@]}"
      if [ -n "${PEXMOOR_KEEP_DIFFERING:-}" ]; then
        mkdir -p "$PEXMOOR_KEEP_DIFFERING"
        rm -rf "$PEXMOOR_KEEP_DIFFERING/case$n"
        cp -r "$dir" "$PEXMOOR_KEEP_DIFFERING/case$n"
      fi
    fi
    rm -rf "$dir"
  done
}
