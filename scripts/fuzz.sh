#!/usr/bin/env bash
# Fuzzes for SECONDS in total (default 60): builds the fuzz preset (clang,
# libFuzzer, ASan + UBSan), writes each target's seed corpus from the test
# fixtures, adds the inputs kept in fuzz/regresiones/<target>/, and runs
# TARGET, or every target splitting the time when none is named:
#   fuzz_nivel            the level reader (file, data block, mesh data) and
#                         the export of every mesh and object
#   fuzz_nivel_completo   the whole open path: reader, mesh list, objects,
#                         pages, conversion, a frame on the recording
#                         Direct3D implementation
#   fuzz_escribir_nivel   the level writer: what reads whole is written and
#                         must read back the same
# Fails when the fuzzer finds a crash, a leak or a hang; the input that did
# it is left in build/fuzz/fuzz/trabajo/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
objetivos=("${2:-fuzz_nivel}")
[ $# -lt 2 ] && objetivos=(fuzz_nivel fuzz_nivel_completo fuzz_escribir_nivel)
for t in "${objetivos[@]}"; do
  case "$t" in
    fuzz_nivel | fuzz_nivel_completo | fuzz_escribir_nivel) ;;
    *) echo "unknown target: $t (fuzz_nivel, fuzz_nivel_completo or fuzz_escribir_nivel)" >&2; exit 2 ;;
  esac
done
porObjetivo=$(( segundos / ${#objetivos[@]} ))
[ "$porObjetivo" -lt 1 ] && porObjetivo=1

cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target "${objetivos[@]}" varidazir-semillas

base=build/fuzz/fuzz
for t in "${objetivos[@]}"; do
  dir="$base/trabajo/$t"
  rm -rf "$dir/semillas"
  mkdir -p "$dir/semillas" "$dir/corpus"
  if [ "$t" = fuzz_nivel_completo ]; then
    "$base/varidazir-semillas" "$dir/semillas" --completo
  else
    "$base/varidazir-semillas" "$dir/semillas"
  fi
  # Inputs that once stopped a run stay seeds, so every run starts from them.
  if [ -d "fuzz/regresiones/$t" ]; then
    cp fuzz/regresiones/"$t"/* "$dir/semillas/"
  fi
  echo "== $t for ${porObjetivo} s"
  # New inputs go to corpus/ (kept between runs); the seeds are read only.
  "$base/$t" -max_total_time="$porObjetivo" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$dir/semillas"
done
