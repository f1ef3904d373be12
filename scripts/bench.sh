#!/usr/bin/env bash
# Benchmarks of the whole pipeline: builds what they need, generates tapes of 1,000, 10,000 and
# 100,000 documents (fixed seeds), measures the bare libxml2 parse, tavrelo-cli render (with its
# own parse / walk / render split and the kernel's peak memory), export, audit and import against
# render, tavrelo-cli fetch against the protocol floor on loopback, the desktop's display of the
# rendered 100,000-document tape and the micro-benchmarks; prints one table (bench/README.md).
#
#   scripts/bench.sh                 # everything, REPEATS=5 runs per figure (the median is shown)
#   REPEATS=3 SIZES="1000 10000" scripts/bench.sh
#
# Environment: TAVRELO_BENCH_BUILD_DIR (default build-bench/), TAVRELO_BENCH_DATA (default
# <build>/bench-data), REPEATS, SIZES (render), TOOL_SIZES (export, audit and import against
# render; default 100000), FETCH_SIZES (fetch), MICRO=0 skips the
# micro-benchmarks, DISPLAY=0 skips the display (and the build of the desktop's windows),
# DISPLAY_SIZE (default 100000) chooses its tape, DISPLAY_LINES (default 3000000) the lines in the
# list (the tape's lines repeated up to that count; fewer than the tape's: the tape's alone).
# SYNC=0 skips tavrelo-cli sync of each fetched register into a new SQLite archive.
# ARCHIVE=1 adds the archive's benchmark: an archive of ARCHIVE_DOCUMENTS (1000000) documents
# across ARCHIVE_REGISTERS (10) registers, in SQLite and in a PostgreSQL server that the script
# starts itself (ARCHIVE_STORES="sqlite postgresql"), searched and rendered through tavrelo-cli
# and tavrelo-bench-archive; the archives stay in the data folder for the next run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRELO_BENCH_BUILD_DIR:-$root/build-bench}
build=$(realpath -m "$build")  # the script works from the data folder below it
data=${TAVRELO_BENCH_DATA:-$build/bench-data}
repeats=${REPEATS:-5}
sizes=${SIZES:-1000 10000 100000}
fetch_sizes=${FETCH_SIZES:-1000 10000 100000}
tool_sizes=${TOOL_SIZES:-100000}
micro=${MICRO:-1}
display=${DISPLAY:-1}
display_size=${DISPLAY_SIZE:-100000}
display_lines=${DISPLAY_LINES:-3000000}
sync=${SYNC:-1}
archive=${ARCHIVE:-0}
archive_documents=${ARCHIVE_DOCUMENTS:-1000000}
archive_registers=${ARCHIVE_REGISTERS:-10}
archive_stores=${ARCHIVE_STORES:-sqlite postgresql}
gui=OFF
display_target=
if [[ "$display" != 0 ]]; then
  gui=ON
  display_target="tavrelo-bench-display tavrelo-bench-archive-window"
fi

"$root/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRELO_BUILD_GUI=$gui -DTAVRELO_BUILD_TESTS=OFF >/dev/null
elif [[ "$gui" == ON ]] && ! grep -q '^TAVRELO_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DTAVRELO_BUILD_GUI=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target tavrelo-cli tavrelo-register tavrelo-bench-parse \
  tavrelo-bench-fetch-floor tavrelo-bench-run tavrelo-bench-micro tavrelo-bench-same \
  tavrelo-bench-archive $display_target >/dev/null

cli=$build/src/cli/tavrelo-cli
register=$build/tools/register/tavrelo-register
bare=$build/bench/tavrelo-bench-parse
floor=$build/bench/tavrelo-bench-fetch-floor
run=$build/bench/tavrelo-bench-run
mkdir -p "$data"
cd "$data"
source "$root/scripts/emulator.sh"

# The seed of each tape size: the same tapes on every run and every machine.
seed_of() { echo $((7000 + ${#1})); }

# value KEY LINE: the number after KEY= in LINE.
value() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }

# median of the numbers on standard input.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A fig

for n in $sizes; do
  tape=tape-$n.xml
  [[ -f $tape ]] || "$register" --generate "$n" --seed "$(seed_of "$n")" --write "$tape" 2>/dev/null
  fig[size,$n]=$(stat -c %s "$tape")
  bare_out=$("$bare" "$tape" "$repeats")
  fig[bare,$n]=$(value parse "$bare_out")
  fig[bare_cpu,$n]=$(value cpu "$bare_out")
  walls=() cpus=() parses=() walks=() renders=() writes=() rss=() inner=()
  for ((r = 0; r < repeats; ++r)); do
    out=$("$run" -- "$cli" render "$tape" --timings 2>"render-$n.err")
    timings=$(grep 'timings' "render-$n.err")
    walls+=("$(value wall "$out")")
    cpus+=("$(awk -v u="$(value user "$out")" -v s="$(value sys "$out")" 'BEGIN {print u + s}')")
    rss+=("$(value peak_rss "$out")")
    parses+=("$(value parse "$timings")")
    walks+=("$(value walk "$timings")")
    renders+=("$(value render "$timings")")
    writes+=("$(value write "$timings")")
    inner+=("$(awk -v a="$(value parse "$timings")" -v b="$(value walk "$timings")" \
      -v c="$(value render "$timings")" -v d="$(value write "$timings")" \
      'BEGIN {print a + b + c + d}')")
  done
  fig[wall,$n]=$(printf '%s\n' "${walls[@]}" | median)
  fig[cpu,$n]=$(printf '%s\n' "${cpus[@]}" | median)
  fig[rss,$n]=$(printf '%s\n' "${rss[@]}" | median)
  fig[parse,$n]=$(printf '%s\n' "${parses[@]}" | median)
  fig[walk,$n]=$(printf '%s\n' "${walks[@]}" | median)
  fig[render,$n]=$(printf '%s\n' "${renders[@]}" | median)
  fig[write,$n]=$(printf '%s\n' "${writes[@]}" | median)
  fig[inner,$n]=$(printf '%s\n' "${inner[@]}" | median)
done

# export --format json, export --format csv, audit and import (into a fresh SQLite archive) of the
# same tape as render, each repeat running all five in turn so that they share the machine's load.
for n in $tool_sizes; do
  tape=tape-$n.xml
  [[ -f $tape ]] || "$register" --generate "$n" --seed "$(seed_of "$n")" --write "$tape" 2>/dev/null
  fig[size,$n]=$(stat -c %s "$tape")
  unset tool_walls tool_rss
  declare -A tool_walls=() tool_rss=()
  for ((r = 0; r < repeats; ++r)); do
    for tool in render json csv audit import; do
      case $tool in
        render) args=(render "$tape") ;;
        json) args=(export "$tape" --format json) ;;
        csv) args=(export "$tape" --format csv) ;;
        audit) args=(audit "$tape") ;;
        import)
          rm -f bench-archive.sqlite bench-archive.sqlite-*
          args=(import "$tape" --archive bench-archive.sqlite)
          ;;
      esac
      out=$("$run" -- "$cli" "${args[@]}" 2>/dev/null)
      tool_walls[$tool]+="$(value wall "$out") "
      tool_rss[$tool]+="$(value peak_rss "$out") "
    done
  done
  rm -f bench-archive.sqlite bench-archive.sqlite-*
  for tool in render json csv audit import; do
    fig[tool_wall,$tool,$n]=$(printf '%s\n' ${tool_walls[$tool]} | median)
    fig[tool_rss,$tool,$n]=$(printf '%s\n' ${tool_rss[$tool]} | median)
  done
done

# Each request of a retrieval waits for its reply, so the time of a fetch is mostly wake-ups of
# the two processes. On a virtual machine a wake-up on the other, idle core costs several times
# one on the same core, and the scheduler's choice between the two changes from run to run: left
# to itself, a figure is a draw between two speeds. So the register and the client are pinned,
# once to one core (fig[...]) and once to two (fig[...2]), the floor and the fetch alike.
placements=("0 0 ")
(($(nproc) < 2)) || placements+=("0 1 2")
for n in $fetch_sizes; do
  for placement in "${placements[@]}"; do
    read -r register_cpu client_cpu key <<<"$placement"
    log=register-$n.log
    start_register "$data/$log" taskset -c "$register_cpu" "$register" --generate "$n" \
      --seed "$(seed_of "$n")"
    trap stop_register EXIT
    fetch_repeats=$repeats
    ((n < 100000)) || fetch_repeats=$(((repeats + 1) / 2))
    walls=() floors=() floor_loops=() exchanges=() retrievals=()
    for ((r = 0; r < fetch_repeats; ++r)); do
      floor_out=$(taskset -c "$client_cpu" "$floor" 127.0.0.1 "$port" 1 "$n")
      floors+=("$(value fetch_floor "$floor_out")")
      floor_loops+=("$(value loop "$floor_out")")
      out=$(taskset -c "$client_cpu" "$run" -- "$cli" fetch --host 127.0.0.1 --port "$port" \
        --numbers 1 "$n" --xml "fetch-$n.xml" --timings 2>"fetch-$n.err")
      retrieving=$(grep 'timings connect' "fetch-$n.err")
      walls+=("$(value wall "$out")")
      exchanges+=("$(value exchanges "$retrieving")")
      retrievals+=("$(awk -v a="$(value exchanges "$retrieving")" \
        -v b="$(value xml_file "$retrieving")" 'BEGIN {print a + b}')")
    done
    # The sync of the same register into a new SQLite archive, against the fetch process.
    syncs=()
    for ((r = 0; r < fetch_repeats && sync != 0; ++r)); do
      rm -f "sync-$n.sqlite" "sync-$n.sqlite-"*
      out=$(taskset -c "$client_cpu" "$run" -- "$cli" sync --host 127.0.0.1 --port "$port" \
        --archive "sync-$n.sqlite" 2>/dev/null)
      syncs+=("$(value wall "$out")")
    done
    rm -f "sync-$n.sqlite" "sync-$n.sqlite-"*
    ((sync == 0)) || fig[sync$key,$n]=$(printf '%s\n' "${syncs[@]}" | median)
    stop_register
    trap - EXIT
    fig[fetch$key,$n]=$(printf '%s\n' "${walls[@]}" | median)
    fig[floor$key,$n]=$(printf '%s\n' "${floors[@]}" | median)
    fig[floor_loop$key,$n]=$(printf '%s\n' "${floor_loops[@]}" | median)
    fig[exchanges$key,$n]=$(printf '%s\n' "${exchanges[@]}" | median)
    fig[retrieval$key,$n]=$(printf '%s\n' "${retrievals[@]}" | median)
    # The retrieved XML must be the generated tape, byte for byte.
    if [[ -f tape-$n.xml ]] && ! cmp -s "fetch-$n.xml" "tape-$n.xml"; then
      echo "bench: fetch-$n.xml differs from tape-$n.xml" >&2
    fi
  done
done

if [[ "$display" != 0 ]]; then
  tape=tape-$display_size.xml
  [[ -f $tape ]] || "$register" --generate "$display_size" --seed "$(seed_of "$display_size")" \
    --write "$tape" 2>/dev/null
  display_out=$(QT_QPA_PLATFORM=offscreen "$build/bench/tavrelo-bench-display" "$tape" "$repeats" \
    "$display_lines")
  fig[display_tape_lines]=$(value tape_lines "$display_out")
  fig[display_lines]=$(value lines "$display_out")
  fig[display_fill]=$(value fill "$display_out")
  fig[display_scroll]=$(value scroll "$display_out")
fi

# The archive (ARCHIVE=1): one tape per register (seeds 8001 and on, each seed another fiscal
# number), imported once into each store through tavrelo-cli import and kept in the data folder
# under a name with the archive's schema version, so that a new version fills them anew. Then
# the searches and the rendering of one day through tavrelo-cli (wall time and peak memory from
# tavrelo-bench-run), the same reads from inside one process (tavrelo-bench-archive), and the
# store's size against the XML it holds.
pg_folder=
stop_postgres() {
  if [[ -n "$pg_folder" ]]; then
    as_server "$pg_bin/pg_ctl" stop -D "$pg_folder/data" -m fast -w >/dev/null 2>&1 || true
    pg_folder=
  fi
}
# initdb and postgres refuse to run as root: then they run as nobody.
as_server() {
  if ((EUID == 0)); then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}
# start_postgres FOLDER: a server of the script's own on the cluster FOLDER/data (made on first
# use), reachable only through a Unix socket in FOLDER; sets pg_uri. Durability is off: the
# cluster is a cache of generated data.
start_postgres() {
  local folder=$1
  pg_bin=$(pg_config --bindir 2>/dev/null || true)
  [[ -x "$pg_bin/initdb" && -x "$pg_bin/pg_ctl" ]] ||
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  mkdir -p "$folder"
  ((EUID != 0)) || chown nobody "$folder"
  if [[ ! -d $folder/data ]]; then
    as_server "$pg_bin/initdb" -D "$folder/data" -U tavrelo -A trust -E UTF8 --locale=C \
      --no-sync >"$folder/initdb.log" 2>&1
  fi
  pg_folder=$folder
  trap stop_postgres EXIT
  rm -f "$folder/server.log"  # pg_ctl writes it as the server's user
  as_server "$pg_bin/pg_ctl" start -D "$folder/data" -w -t 120 -l "$folder/server.log" \
    -o "-k $folder -p 54329 -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    >/dev/null
  pg_uri="postgresql:///postgres?host=${folder//\//%2F}&port=54329&user=tavrelo"
}

if [[ "$archive" != 0 ]]; then
  archive_version=$(sed -n 's/.*kArchiveVersion = \([0-9]*\);.*/\1/p' "$root/src/archive/schema.h")
  per_register=$((archive_documents / archive_registers))
  archive_tapes=()
  for ((r = 1; r <= archive_registers; ++r)); do
    tape=archive-tape-$per_register-$r.xml
    [[ -f $tape ]] || "$register" --generate "$per_register" --seed $((8000 + r)) --write "$tape" \
      2>/dev/null
    archive_tapes+=("$tape")
  done
  archive_name=archive-$archive_documents-$archive_registers-v$archive_version
  for store in $archive_stores; do
    # A store whose filling did not finish is made anew.
    if [[ ! -f $archive_name.$store.filled ]]; then
      case $store in
        sqlite) rm -f "$archive_name.sqlite" "$archive_name.sqlite-"* ;;
        postgresql) rm -rf "$archive_name.pg" ;;
      esac
    fi
    case $store in
      sqlite) target=$archive_name.sqlite ;;
      postgresql)
        start_postgres "$data/$archive_name.pg"
        target=$pg_uri
        ;;
      *)
        echo "bench: unknown store $store in ARCHIVE_STORES" >&2
        exit 1
        ;;
    esac
    if [[ ! -f $archive_name.$store.filled ]]; then
      out=$("$run" -- "$cli" import "${archive_tapes[@]}" --archive "$target" 2>/dev/null)
      value wall "$out" >"$archive_name.$store.filled"
    fi
    fig[archive_fill,$store]=$(cat "$archive_name.$store.filled")
    inside=$("$build/bench/tavrelo-bench-archive" "$target" "$repeats")
    fig[archive_documents,$store]=$(value documents "$inside")
    fig[archive_xml,$store]=$(value xml_bytes "$inside")
    fig[archive_bytes,$store]=$(value store_bytes "$inside")
    param() { sed -n "s/^param $1=//p" <<<"$inside"; }
    day=$(param day)
    for q in amount receipt z day text render; do
      case $q in
        amount) args=(search --amount "$(param amount)") ;;
        receipt) args=(search --receipt "$(param receipt)") ;;
        z) args=(search --z "$(param z)") ;;
        day) args=(search --dates "$day 00:00" "$day 23:59") ;;
        text) args=(search --text "$(param text)") ;;
        render) args=(render --register "$(param fn)" --dates "$day 00:00" "$day 23:59") ;;
      esac
      fig[archive_args,$q]="${args[0]} --archive TARGET ${args[*]:1}"
      inner=$q
      [[ $q != render ]] || inner=day_xml_one_register
      fig[archive_inner,$store,$q]=$(sed -n "s/^query=$inner ms=\([0-9.]*\) .*/\1/p" <<<"$inside")
      fig[archive_rows,$q]=$(sed -n "s/^query=$inner .* rows=\([0-9]*\)/\1/p" <<<"$inside")
      walls=() rss=()
      for ((r = 0; r < repeats; ++r)); do
        out=$("$run" -- "$cli" "${args[0]}" --archive "$target" "${args[@]:1}" 2>/dev/null)
        walls+=("$(value wall "$out")")
        rss+=("$(value peak_rss "$out")")
      done
      fig[archive_wall,$store,$q]=$(printf '%s\n' "${walls[@]}" | median)
      fig[archive_rss,$store,$q]=$(printf '%s\n' "${rss[@]}" | median)
    done
    # The desktop's archive window on the same store: opened with its registers painted, and its
    # one search field answering the amount.
    if [[ "$display" != 0 ]]; then
      window=$(QT_QPA_PLATFORM=offscreen "$build/bench/tavrelo-bench-archive-window" "$target" \
        "$(param amount)" "$repeats" 2>/dev/null)
      fig[window_open,$store]=$(value open "$window")
      fig[window_search,$store]=$(value search "$window")
      fig[window_found,$store]=$(value found "$window")
    fi
    stop_postgres
  done
fi

# The pipeline renders while it walks; it must write what rendering the finished model writes.
same=("$root"/data/*.xml)
for n in $sizes; do ((n > 10000)) || same+=("tape-$n.xml"); done
"$build/bench/tavrelo-bench-same" "${same[@]}" >same.log || {
  grep DIFFERENT same.log >&2
  exit 1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }
ms() { awk -v a="$1" 'BEGIN {printf "%.0f ms", a * 1000}'; }
us_per_doc() { awk -v a="$1" -v n="$2" 'BEGIN {printf "%.1f us", a * 1e6 / n}'; }

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1);" \
  "medians of $repeats runs"
echo
echo "| documents | XML | bare parse | render process / bare parse | same, CPU time | in-process pipeline / bare parse | parse : walk : render : write | per document | peak RSS / XML size |"
echo "|---|---|---|---|---|---|---|---|---|"
for n in $sizes; do
  size_mb=$(awk -v s="${fig[size,$n]}" 'BEGIN {printf "%.1f MB", s / 1048576}')
  split=$(awk -v a="${fig[parse,$n]}" -v b="${fig[walk,$n]}" -v c="${fig[render,$n]}" \
    -v d="${fig[write,$n]}" -v f="${fig[bare,$n]}" \
    'BEGIN {printf "%.2f : %.2f : %.2f : %.2f", a / f, b / f, c / f, d / f}')
  echo "| $n | $size_mb | $(ms "${fig[bare,$n]}") | $(ratio "${fig[wall,$n]}" "${fig[bare,$n]}") ($(ms "${fig[wall,$n]}")) | $(ratio "${fig[cpu,$n]}" "${fig[bare_cpu,$n]}") ($(ms "${fig[cpu,$n]}") / $(ms "${fig[bare_cpu,$n]}")) | $(ratio "${fig[inner,$n]}" "${fig[bare,$n]}") | $split | $(us_per_doc "${fig[wall,$n]}" "$n") | $(ratio "$((fig[rss,$n] * 1024))" "${fig[size,$n]}") ($((fig[rss,$n] / 1024)) MB) |"
done
echo
echo "(the split is in units of the bare parse time)"
echo
echo "| documents | register and client on | protocol floor (its block requests) | retrieval's exchanges / floor | retrieval with temp.xml / floor | fetch process / floor | per document (fetch process) |"
echo "|---|---|---|---|---|---|---|"
sync_rows=()
for n in $fetch_sizes; do
  for placement in "${placements[@]}"; do
    read -r _ _ k <<<"$placement"
    where="one core"
    [[ -z "$k" ]] || where="two cores"
    [[ "$sync" == 0 ]] || sync_rows+=("| $n | $where | $(ms "${fig[fetch$k,$n]}") | $(ms "${fig[sync$k,$n]}") | $(ratio "${fig[fetch$k,$n]}" "${fig[sync$k,$n]}") | >= 0.9 |")
    echo "| $n | $where | $(ms "${fig[floor$k,$n]}") ($(ms "${fig[floor_loop$k,$n]}")) | $(ratio "${fig[floor_loop$k,$n]}" "${fig[exchanges$k,$n]}") ($(ms "${fig[exchanges$k,$n]}")) | $(ratio "${fig[floor_loop$k,$n]}" "${fig[retrieval$k,$n]}") ($(ms "${fig[retrieval$k,$n]}")) | $(ratio "${fig[floor$k,$n]}" "${fig[fetch$k,$n]}") ($(ms "${fig[fetch$k,$n]}")) | $(us_per_doc "${fig[fetch$k,$n]}" "$n") |"
  done
done
echo "(documents per second against the floor's; the retrieval's figures come from fetch --timings)"
if ((${#sync_rows[@]} > 0)); then
  echo
  echo "| documents | register and client on | fetch process | sync into a new SQLite archive | sync / fetch, documents per second | target |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${sync_rows[@]}"
fi
echo
growth() { [[ -n "${fig[$1,$3]:-}" && -n "${fig[$1,$2]:-}" ]] && ratio "${fig[$1,$3]}" "${fig[$1,$2]}" || echo "-"; }
echo "| growth 10,000 -> 100,000 | render process | in-process pipeline | fetch process, one core | fetch process, two cores | target |"
echo "|---|---|---|---|---|---|"
echo "| time(100k) / time(10k) | $(growth wall 10000 100000) | $(growth inner 10000 100000) | $(growth fetch 10000 100000) | $(growth fetch2 10000 100000) | <= 11 |"

echo
echo "| documents | command | time | time / render's | peak RSS / XML size | target |"
echo "|---|---|---|---|---|---|"
for n in $tool_sizes; do
  for tool in render json csv audit import; do
    case $tool in
      render) name="render" target="-" ;;
      json) name="export --format json" target="time <= 1.5, memory <= 3" ;;
      csv) name="export --format csv" target="time <= 1.5, memory <= 3" ;;
      audit) name="audit" target="time <= 1.5, memory <= 3" ;;
      import) name="import (new SQLite archive)" target="time <= 2" ;;
    esac
    echo "| $n | $name | $(ms "${fig[tool_wall,$tool,$n]}") | $(ratio "${fig[tool_wall,$tool,$n]}" "${fig[tool_wall,render,$n]}") | $(ratio "$((fig[tool_rss,$tool,$n] * 1024))" "${fig[size,$n]}") ($((fig[tool_rss,$tool,$n] / 1024)) MB) | $target |"
  done
done
echo "(each repeat runs the five in turn on the same tape; standard output goes to /dev/null)"

if [[ "$display" != 0 ]]; then
  echo
  echo "| display (ListBox2, offscreen) | lines | fill and show | scroll to the end | per million lines (fill) | target |"
  echo "|---|---|---|---|---|---|"
  echo "| $display_size documents: ${fig[display_tape_lines]} lines, repeated to fill | ${fig[display_lines]} | $(ms "${fig[display_fill]}") | $(ms "${fig[display_scroll]}") | $(awk -v a="${fig[display_fill]}" -v n="${fig[display_lines]}" 'BEGIN {printf "%.0f ms", a * 1e9 / n}') | fill and show < 1 s |"
fi

if [[ "$archive" != 0 ]]; then
  echo
  header="| archive of $archive_documents documents, $archive_registers registers"
  rule="|---"
  for store in $archive_stores; do
    header+=" | $store: tavrelo-cli (reading inside one process)"
    rule+="|---"
  done
  echo "$header | target |"
  echo "$rule|---|"
  for q in amount receipt z day text render; do
    case $q in
      render) what="${fig[archive_args,$q]}" target="< 0.5 s" ;;
      text) what="${fig[archive_args,$q]}" target="< 1 s" ;;
      *) what="${fig[archive_args,$q]}" target="< 100 ms" ;;
    esac
    line="| $what (${fig[archive_rows,$q]} documents)"
    for store in $archive_stores; do
      line+=" | $(ms "${fig[archive_wall,$store,$q]}") ($(awk -v a="${fig[archive_inner,$store,$q]}" 'BEGIN {printf "%.1f ms", a}'))"
    done
    echo "$line | $target |"
  done
  line="| store size / XML held"
  for store in $archive_stores; do
    line+=" | $(ratio "${fig[archive_bytes,$store]}" "${fig[archive_xml,$store]}") ($(awk -v a="${fig[archive_bytes,$store]}" -v b="${fig[archive_xml,$store]}" 'BEGIN {printf "%.0f MB for %.0f MB", a / 1048576, b / 1048576}'))"
  done
  echo "$line | <= 1.5 |"
  line="| filling: import of the $archive_registers tapes"
  for store in $archive_stores; do
    line+=" | $(awk -v a="${fig[archive_fill,$store]}" 'BEGIN {printf "%.0f s", a}')"
  done
  echo "$line | - |"
  if [[ "$display" != 0 ]]; then
    line="| archive window: opened, registers listed and painted"
    for store in $archive_stores; do line+=" | $(ms "${fig[window_open,$store]}")"; done
    echo "$line | < 1 s |"
    line="| archive window: search of the amount answered and painted"
    for store in $archive_stores; do
      line+=" | $(ms "${fig[window_search,$store]}") (${fig[window_found,$store]} found)"
    done
    echo "$line | < 0.2 s |"
  fi
  echo "(median of $repeats runs; the reading inside one process is Archive::Find, or Archive::Texts for the render, without starting the program; the archive window's figures from tavrelo-bench-archive-window, offscreen)"
fi

if [[ "$micro" != 0 ]]; then
  echo
  "$build/bench/tavrelo-bench-micro" --benchmark_min_time=0.1 2>/dev/null | grep -E '^(BM_|-{5}|Benchmark)'
fi
