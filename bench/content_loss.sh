#!/usr/bin/env bash
# What `pageclean clean` takes from the content of pages, beside unpaper's default filters on the
# same pages (scripts/bench runs it; it can also run alone, e.g. after a change to the cleaner):
#
#   bench/content_loss.sh
#
# On a folder of real scans (default ../shared/realpages, which a fresh clone does not have; the
# part is skipped when the folder is missing):
#   - damaged words: the OCR engine's words on the ORIGINAL page (confidence >= 50, at least two
#     letters or digits); a word is damaged when more than 3 % of its ink became light in the
#     cleaned page (ink: darker than the original's Otsu threshold; light: at or above it and
#     lighter by >= 16 grey levels);
#   - wiped colour: pixels of the original with saturation >= 60 (and chroma >= 24) that are no
#     longer colour and became lighter by >= 16 grey levels, as a share of the page's colour pixels.
# pageclean runs with --borders --marks --specks --holes --stamps --noise (no deskew, no split:
# the geometry stays, pixel for pixel) and writes PNG, so no recompression counts as loss. It
# then runs once per kind of finding, and every damaged word lists the kinds that damage it alone.
# unpaper runs with its default filters and its geometry steps off (--no-deskew --no-mask-center
# --no-border-align), on PNM copies of the pages.
#
# On the generated sample scans (pagesamples): the share of each drawn defect removed (borders,
# holes, specks, the blot, the stamp, the dark bed), the share of the text ink kept, and the
# damaged words as above.
#
# Settings (environment):
#   CONTENT_PAGES=../shared/realpages  the folder of real scans (from a linked worktree: the one
#                         beside the main checkout)
#   CONTENT_KINDS=1       also clean once per kind of finding (0: only all kinds together)
#   CONTENT_UNPAPER=1     also measure unpaper (0: leave it out)
#   CONTENT_SAMPLES=1     also measure on the generated samples (0: leave them out)
#   CONTENT_DPI=300       resolution of the generated samples
#   CONTENT_JOBS=4        pages in parallel (pageclean, the OCR, unpaper)
#   CONTENT_BUILD=build-bench  build folder (results in CONTENT_BUILD/content; the OCR words of
#                         the real scans are kept in CONTENT_BUILD/content-words between runs)
set -euo pipefail
cd "$(dirname "$0")/.."

# ../shared sits beside the main checkout; from a linked worktree, look beside that checkout.
pages=${CONTENT_PAGES:-../shared/realpages}
if [ -z "${CONTENT_PAGES:-}" ] && [ ! -d "$pages" ]; then
  common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  if [ -n "$common" ] && [ -d "$common/../../shared/realpages" ]; then pages=$common/../../shared/realpages; fi
fi
jobs=${CONTENT_JOBS:-4}
dpi=${CONTENT_DPI:-300}
build=${CONTENT_BUILD:-build-bench}
work=$build/content
bin=$build/bin
kinds=(borders marks specks holes stamps noise)
clean_options=(--borders --marks --specks --holes --stamps --noise --format png --quiet --jobs "$jobs")
unpaper_options=(--overwrite -q --no-deskew --no-mask-center --no-border-align)

use_unpaper=${CONTENT_UNPAPER:-1}
if [ "$use_unpaper" = 1 ] && ! command -v unpaper >/dev/null; then
  echo "content loss: unpaper is missing (scripts/bench installs it; or CONTENT_UNPAPER=0)" >&2
  exit 1
fi

mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPT_BUILD_TESTS=OFF -DPT_BUILD_CLOUD=OFF \
  -DPT_BUILD_BENCH=ON >"$build/content-configure.log" 2>&1 || { cat "$build/content-configure.log"; exit 1; }
cmake --build "$build" --target content_loss pageclean pagesamples -j "${BENCH_JOBS:-$(nproc)}" >/dev/null

# The OCR engine on one thread per page; pages run in parallel.
export OMP_THREAD_LIMIT=1 OMP_NUM_THREADS=1
rm -rf "$work"
mkdir -p "$work"
echo "== content loss: $(git rev-parse --short HEAD 2>/dev/null || echo '?'), load: $(uptime | sed 's/.*load average: //') =="

# unpaper on every page of folder $1 (PNM copies in $2/pnm), results in $2/unpaper.
run_unpaper() {
  "$bin/content_loss" pnm "$1" "$2/pnm"
  mkdir -p "$2/unpaper"
  find "$2/pnm" -maxdepth 1 -type f -printf '%f\n' | sort |
    xargs -P "$jobs" -I{} sh -c 'unpaper "$@" >/dev/null 2>&1' sh "${unpaper_options[@]}" "$2/pnm/{}" "$2/unpaper/{}"
}

# pageclean clean on folder $1 into $2 (all kinds), and into $2-KIND (one kind each).
run_ours() {
  "$bin/pageclean" clean "$1" --out "$2" "${clean_options[@]}" --json "$2.jsonl"
  if [ "${CONTENT_KINDS:-1}" = 1 ]; then
    for kind in "${kinds[@]}"; do
      "$bin/pageclean" clean "$1" --out "$2-$kind" --"$kind" --format png --quiet --jobs "$jobs"
    done
  fi
}

cleaned_labels() {
  local labels=("ours=$1")
  if [ "${CONTENT_KINDS:-1}" = 1 ]; then
    for kind in "${kinds[@]}"; do labels+=("$kind=$1-$kind"); done
  fi
  if [ "$use_unpaper" = 1 ]; then labels+=("unpaper=$2/unpaper"); fi
  printf '%s\n' "${labels[@]}"
}

if [ -d "$pages" ]; then
  real=$work/real
  mkdir -p "$real"
  run_ours "$pages" "$real/ours"
  if [ "$use_unpaper" = 1 ]; then run_unpaper "$pages" "$real"; fi
  mapfile -t labels < <(cleaned_labels "$real/ours" "$real")
  "$bin/content_loss" pages "$pages" "${labels[@]}" --cache "$build/content-words" --jobs "$jobs" \
    --json "$work/real.json" 2>"$work/real-ocr.log" | tee "$work/real.txt"
else
  echo "content loss: no folder $pages, real scans left out"
fi

if [ "${CONTENT_SAMPLES:-1}" = 1 ]; then
  samples=$work/samples
  # The samples are written once per resolution and kept (with their OCR words) while the sample
  # program is unchanged, so that a measurement after a change to the cleaner reads no page again.
  originals=$build/content-samples-$dpi
  if [ ! -f "$originals/defects.txt" ] || [ "$bin/pagesamples" -nt "$originals/defects.txt" ]; then
    rm -rf "$originals" "$build/content-samples-words-$dpi"
    "$bin/pagesamples" --dpi "$dpi" "$originals" >/dev/null
  fi
  mkdir -p "$samples"
  run_ours "$originals" "$samples/ours"
  if [ "$use_unpaper" = 1 ]; then run_unpaper "$originals" "$samples"; fi
  {
    "$bin/content_loss" samples "$originals" "$samples/ours" --dpi "$dpi" --json "$work/samples-ours.json"
    if [ "$use_unpaper" = 1 ]; then
      "$bin/content_loss" samples "$originals" "$samples/unpaper" --dpi "$dpi" --json "$work/samples-unpaper.json"
    fi
    mapfile -t labels < <(cleaned_labels "$samples/ours" "$samples")
    "$bin/content_loss" pages "$originals" "${labels[@]}" --cache "$build/content-samples-words-$dpi" \
      --jobs "$jobs" --json "$work/samples-words.json" 2>"$work/samples-ocr.log"
  } | tee "$work/samples.txt"
fi
echo
echo "load at the end: $(uptime | sed 's/.*load average: //'); tables in $work/real.txt and $work/samples.txt"
