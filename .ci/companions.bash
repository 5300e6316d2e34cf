# Sourced by .ci/windows and .ci/arm64 after .ci/side_by_side.bash: the
# companions of the Linux x86-64 build and the cross-built ones side by side.
# pexmoor-plot must give the same bytes (every file, standard output and
# error, exit status) on pexmoor's records; pexmoor-sweep the same standard
# output, error and status, a table that agrees as the sweep promises
# (tests/tools/table_agreement.h) and, where the tables are the same, the
# same picture. No input may ever change.

# The Linux companions and the table comparison, built beside the Linux
# program. Sets linux_plot, linux_sweep and tables_agree.
linux_companions() {
  local build
  build=$(dirname "$linux_exe")
  echo "== Linux companions"
  cmake --build "$build" -j "$jobs" --target pexmoor-plot pexmoor-sweep pexmoor_sweep_tables_agree
  linux_plot=$build/pexmoor-plot
  linux_sweep=$build/pexmoor-sweep
  tables_agree=$build/pexmoor_sweep_tables_agree
}

# The records the plot reads, made by the Linux program under $1/records:
# name|answers, and a record cut in the middle of a line.
make_records() {  # work folder
  local records=$1/records entry name answers
  local list=(
    "metric|2 1 0 1 2 -1 1 0.05 0.05 1.0 1.0"
    "english|1 1 0 1 2 -1 1 0.05 0.05 1.0 1.0"
    "critical|2 1 0 1 2 -1 1 1 1 1 1"
    "growing|2 1 0 1 2 -1 1 -0.5 -0.5 1 1e300"
  )
  for entry in "${list[@]}"; do
    IFS='|' read -r name answers <<<"$entry"
    mkdir -p "$records/$name"
    printf '%s\n' "$answers" >"$records/$name/answers"
    (cd "$records/$name" && timeout 300 setsid -w "$linux_exe" <answers >/dev/null 2>&1) || true
    rm "$records/$name/answers"
  done
  mkdir -p "$records/cut"
  cp "$records/metric/"*.out "$records/cut/"
  head -c 200000 "$records/metric/rel_disp.out" >"$records/cut/rel_disp.out"
}

# Adds to `problems` what differs between two folders: names, then bytes
# with the first differing line of each.
compare_folders() {  # reference folder, candidate folder
  local a=$1 b=$2 names_a names_b f out line
  names_a=$(cd "$a" && find . -type f | LC_ALL=C sort)
  names_b=$(cd "$b" && find . -type f | LC_ALL=C sort)
  if [ "$names_a" != "$names_b" ]; then
    problems+=("files: $reference_label has $(echo $names_a), $candidate_label has $(echo $names_b)")
    return
  fi
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    if ! out=$(cmp "$a/$f" "$b/$f" 2>&1); then
      out=${out//"$a/$f"/$reference_label}
      problems+=("${f#./}: ${out//"$b/$f"/$candidate_label}")
      line=$(sed -n 's/.* line \([0-9]*\).*/\1/p' <<<"$out")
      if [ -n "$line" ]; then
        problems+=("  $reference_label: $(sed -n "${line}{p;q}" "$a/$f" | cut -c1-150 | cat -A)")
        problems+=("  $candidate_label: $(sed -n "${line}{p;q}" "$b/$f" | cut -c1-150 | cat -A)")
      fi
    fi
  done <<<"$names_a"
}

# Runs a companion in a folder: standard output and error and the exit
# status go beside the folder, as FOLDER.out, FOLDER.err, FOLDER.status.
run_companion() {  # folder, command...
  local folder=$1 status=0
  shift
  (cd "$folder" && timeout 300 setsid -w "$@" </dev/null >"$folder.out" 2>"$folder.err") || status=$?
  echo "$status" >"$folder.status"
}

report_case() {  # name, want status, status
  if [ ${#problems[@]} -eq 0 ] && [ "$3" = "$2" ]; then
    echo "ok   $1 (exit status $3)"
    return
  fi
  [ "$3" = "$2" ] || problems+=("exit status $3, want $2")
  table_failed=1
  echo "FAIL $1"
  printf '     %s\n' "${problems[@]}"
}

# pexmoor-plot with the command of the array `reference_plot` and that of
# `candidate_plot` on each entry of `plot_cases`:
#   name|record|place|status|arguments
# The record's files are copied into the folder `place` (. for the working
# folder) of a fresh folder for each run; a place ending in "+old" (as
# ".+old") also holds a picture to be replaced. The arguments are split on
# blanks. Every file, standard output and error and the exit status must
# agree, the status must be the one given and the record must not change.
# Sets table_failed.
plot_side_by_side() {  # work folder
  local work=$1 entry name record place want args dir run f status
  table_failed=0
  for entry in "${plot_cases[@]}"; do
    IFS='|' read -r name record place want args <<<"$entry"
    dir=$work/plot-case
    rm -rf "$dir"
    local old=0
    if [ "${place%+old}" != "$place" ]; then
      old=1
      place=${place%+old}
    fi
    for run in "$reference_label" "$candidate_label"; do
      mkdir -p "$dir/$run/$place"
      cp "$work/records/$record/"*.out "$dir/$run/$place/"
      if [ "$old" = 1 ]; then printf 'an old picture\n' >"$dir/$run/$place/histories.svg"; fi
    done
    read -r -a words <<<"$args"
    run_companion "$dir/$reference_label" "${reference_plot[@]}" "${words[@]}"
    run_companion "$dir/$candidate_label" "${candidate_plot[@]}" "${words[@]}"
    problems=()
    for f in out err status; do
      cmp -s "$dir/$reference_label.$f" "$dir/$candidate_label.$f" ||
        problems+=("standard ${f/status/exit status} differs: $(head -c 300 "$dir/$candidate_label.$f" | tr '\n' ' ')")
    done
    compare_folders "$dir/$reference_label" "$dir/$candidate_label"
    for f in "$work/records/$record/"*.out; do
      cmp -s "$f" "$dir/$candidate_label/$place/$(basename "$f")" || problems+=("the input $(basename "$f") changed")
    done
    report_case "$name" "$want" "$(cat "$dir/$candidate_label.status")"
  done
  rm -rf "$work/plot-case"
}

# pexmoor-sweep with the command of the array `reference_sweep` and that of
# `candidate_sweep` on each entry of `sweep_cases`:
#   name|status|arguments
# The table (table.csv) must agree as the sweep promises, the picture
# (picture.svg) be the same where the tables are, and standard output and
# error and the exit status be the same. Sets table_failed.
sweep_side_by_side() {  # work folder
  local work=$1 entry name want args dir run f verdict
  table_failed=0
  for entry in "${sweep_cases[@]}"; do
    IFS='|' read -r name want args <<<"$entry"
    dir=$work/sweep-case
    rm -rf "$dir"
    mkdir -p "$dir/$reference_label" "$dir/$candidate_label"
    read -r -a words <<<"$args"
    run_companion "$dir/$reference_label" "${reference_sweep[@]}" "${words[@]}"
    run_companion "$dir/$candidate_label" "${candidate_sweep[@]}" "${words[@]}"
    problems=()
    for f in out err status; do
      cmp -s "$dir/$reference_label.$f" "$dir/$candidate_label.$f" ||
        problems+=("standard ${f/status/exit status} differs: $(head -c 300 "$dir/$candidate_label.$f" | tr '\n' ' ')")
    done
    verdict=""
    if [ -f "$dir/$reference_label/table.csv" ] || [ -f "$dir/$candidate_label/table.csv" ]; then
      if verdict=$("$tables_agree" "$dir/$reference_label/table.csv" "$dir/$candidate_label/table.csv"); then
        if [ "$verdict" != identical ]; then
          # Pictures are the same only where the tables are.
          rm -f "$dir/$reference_label/picture.svg" "$dir/$candidate_label/picture.svg"
        fi
      else
        while IFS= read -r f; do problems+=("table.csv: $f"); done <<<"$verdict"
        verdict=""
      fi
      rm -f "$dir/$reference_label/table.csv" "$dir/$candidate_label/table.csv"
    fi
    compare_folders "$dir/$reference_label" "$dir/$candidate_label"
    report_case "$name${verdict:+, table $verdict}" "$want" "$(cat "$dir/$candidate_label.status")"
  done
  rm -rf "$work/sweep-case"
}

# The cases of both platforms. The plot: the worked examples, records that
# are not finite from the start or from some time on, a cut record, a
# folder with a name beyond ASCII, a picture replaced, and the refusals.
plot_cases=(
  "metric worked example|metric|.|0|--csv record.csv"
  "English worked example, window and names|english|results|0|results --csv results/record.csv --until 0.05 --names shelf,box -o first.svg"
  "damping ratio 1: not finite throughout|critical|.|0|--csv record.csv"
  "negative damping: not finite from 25 sec|growing|.|0|. --csv=record.csv --title Growing"
  "record cut in a line|cut|.|1|--csv record.csv"
  "folder Prüfstand|metric|Prüfstand|0|Prüfstand --csv Prüfstand/Messung.csv"
  "a picture replaced|metric|.+old|0|"
  "refused: a wrong option|metric|.|2|--colour red"
  "refused: an output that is an input|metric|.|2|-o rel_disp.out"
  "refused: an output that is an input by another path|metric|results|2|results --csv results/../results/accel.out"
)
# The sweep: one case, one varied option and two, each with its table and
# picture; cases without peaks; the table on standard output; the refusals.
sweep_model="--m1 40 --k1 400000 --m2 12 --zeta 0.05 --amp 20g"
sweep_cases=(
  "one case|0|$sweep_model --k2 60000 --dur 11ms --csv table.csv -o picture.svg --names chassis,box"
  "one varied option|0|$sweep_model --k2 20000:200000:7:log --dur 11ms --csv table.csv -o picture.svg"
  "two varied options|0|$sweep_model --k2 20000:200000:7:log --dur 2ms,5ms,11ms,20ms,50ms --csv table.csv -o picture.svg"
  "English matrix form, cases without steps and not finite|0|--english --m11 100 --m12 0 --m22 20 --k11 6000 --k12 -2000 --k22 2000 --zeta1 0.02,-0.5 --zeta2 0.05 --dur 0,0.01 --amp 1e300 --csv table.csv -o picture.svg"
  "refused: a wrong option|2|$sweep_model --k2 60000 --dur 11ms --colour red"
  "refused: one file for both outputs|2|$sweep_model --k2 60000 --dur 11ms --csv same.csv -o ./same.csv"
)
