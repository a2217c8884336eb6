#!/usr/bin/env bash
# Regenerates the training sets and retrains the networks into models/ (the commands and counts
# the committed networks were made with; see README.md). Needs a build of network_export
# (cmake --build build --target network_export) and the training packages:
#   apt-get install python3-torch python3-numpy python3-opencv python3-pil \
#       fonts-dejavu-core fonts-liberation fonts-freefont-ttf fonts-urw-base35 fonts-wqy-microhei
# Usage: tools/train/train_all.sh [NETWORK...]   (default: every network, in order of value)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
data="${TRAIN_DATA:-/tmp/pt-train-data}"
jobs="${TRAIN_JOBS:-2}"
mkdir -p "$data"
cd "$here"
py=/usr/bin/python3
networks=("$@")
[ ${#networks[@]} -eq 0 ] && networks=(rotation mainbody stamp pagenumber pagetype)
for net in "${networks[@]}"; do
    case "$net" in
        rotation)   train=750;  held=150 ;;   # pages; each gives about 10 training crops, 12 held-out windows
        mainbody)   train=1600; held=200 ;;
        stamp)      train=1000; held=200 ;;
        pagenumber) train=800;  held=150 ;;
        pagetype)   train=1000; held=250 ;;
        *) echo "unknown network $net" >&2; exit 2 ;;
    esac
    [ -f "$data/${net}_train.npz" ] || $py make_data.py "$net" train "$train" "$data/${net}_train.npz" "$jobs"
    [ -f "$data/${net}_held.npz" ] || $py make_data.py "$net" held "$held" "$data/${net}_held.npz" "$jobs"
    case "$net" in
        rotation)
            TRAIN_THREADS=4 TRAIN_BATCH=32 TRAIN_STEPS=150 $py train_classifier.py rotation \
                "$data/${net}_train.npz" "$data/${net}_held.npz" "$root/models" 10
            # Second stage: 450 more steps from those weights, with 300 Latin-only pages added.
            cp /tmp/rotation.pt "$data/rotation_stage1.pt"
            [ -f "$data/rotation_latin.npz" ] || ROTATION_CJK_SHARE=0 $py make_data.py rotation train 300 \
                "$data/rotation_latin.npz" "$jobs" 3000
            TRAIN_RESUME="$data/rotation_stage1.pt" TRAIN_LR=1.5e-3 HELD_COUNT=300 TRAIN_THREADS=4 TRAIN_BATCH=32 \
                TRAIN_STEPS=150 $py train_classifier.py rotation "$data/${net}_train.npz,$data/rotation_latin.npz" \
                "$data/${net}_held.npz" "$root/models" 3
            # Third stage: pages as old books and archive scans come (old faces, larger text, toned
            # and dark paper, show-through), 900 pages in two parts, trained together with the
            # earlier sets; judged on a held-out set of such pages.
            cp /tmp/rotation.pt "$data/rotation_stage2.pt"
            for part in 0 1; do
                [ -f "$data/rotation_aged_$part.npz" ] || ROTATION_LOOK=aged ROTATION_CJK_SHARE=0.15 $py make_data.py \
                    rotation train 450 "$data/rotation_aged_$part.npz" "$jobs" $((6000 + 450 * part))
            done
            [ -f "$data/rotation_aged_held.npz" ] || ROTATION_LOOK=aged ROTATION_CJK_SHARE=0.15 $py make_data.py \
                rotation held 100 "$data/rotation_aged_held.npz" "$jobs" 1000
            aged="$data/${net}_train.npz,$data/rotation_latin.npz,$data/rotation_aged_0.npz,$data/rotation_aged_1.npz"
            TRAIN_RESUME="$data/rotation_stage2.pt" TRAIN_LR=1.5e-3 TRAIN_DARK_SHARE=0.15 HELD_COUNT=600 \
                TRAIN_THREADS=3 TRAIN_BATCH=32 TRAIN_STEPS=150 $py train_classifier.py rotation "$aged" \
                "$data/rotation_aged_held.npz" "$root/models" 12
            cp /tmp/rotation.pt "$data/rotation_stage3.pt"
            TRAIN_RESUME="$data/rotation_stage3.pt" TRAIN_LR=1e-3 TRAIN_DARK_SHARE=0.15 HELD_COUNT=600 \
                TRAIN_THREADS=3 TRAIN_BATCH=32 TRAIN_STEPS=150 $py train_classifier.py rotation "$aged" \
                "$data/rotation_aged_held.npz" "$root/models" 18 ;;
        pagenumber)
            TRAIN_THREADS=3 TRAIN_STEPS=60 $py train_classifier.py "$net" \
                "$data/${net}_train.npz" "$data/${net}_held.npz" "$root/models" 5 ;;
        pagetype)
            TRAIN_THREADS=2 TRAIN_STEPS=80 $py train_classifier.py "$net" \
                "$data/${net}_train.npz" "$data/${net}_held.npz" "$root/models" 5 ;;
        mainbody|stamp)
            TRAIN_THREADS=2 TRAIN_STEPS=60 $py train_detector.py "$net" \
                "$data/${net}_train.npz" "$data/${net}_held.npz" "$root/models" 5 ;;
    esac
done
