#!/usr/bin/env bash
# Records what nelvara-host writes (the table, --dump, --png, --trace, the rows of --follow,
# standard error and the exit status) over a few hundred varied runs into a folder, so that two
# builds can be compared byte for byte:
#   bash scripts/compare-outputs.sh record BINARY FOLDER
#   bash scripts/compare-outputs.sh compare FOLDER_BEFORE FOLDER_AFTER
set -u

record() {
    local binary=$1 out=$2
    mkdir -p "$out"
    binary=$(realpath "$binary")
    local data
    data=$(realpath "$(dirname "$0")/../data/sample-events.jsonl")
    # Paths are relative to the folder, so that two folders' outputs can be the same.
    cd "$out" || exit 1
    out=.
    local inputs=inputs
    mkdir -p "$inputs"
    # An event without a time is stamped as it is read, which no two runs share.
    grep '"time"' "$data" >"$inputs/sample.jsonl"
    # Generated files, the same on every run: mixed severities, long texts, wide characters,
    # control characters, empty details, many rows.
    python3 - "$inputs" <<'EOF'
import json, random, sys
folder = sys.argv[1]
words = ["Grain", "Lab", "GPU", "Résumé", "日本語のテキスト", "tab\there", "line\nbreak",
         "esc\u001b[31m", "back\\slash", "c1\u0085ctl", "Ünïcödé", "👍", "a" * 120, "—"]
for n, count in enumerate([0, 1, 3, 12, 40, 200, 1500]):
    rng = random.Random(n)
    with open(f"{folder}/gen{n}.jsonl", "w", encoding="utf-8") as f:
        for i in range(count):
            text = " ".join(rng.choice(words) for _ in range(rng.randint(1, 6)))
            details = "\n".join(rng.choice(words) for _ in range(rng.randint(0, 4)))
            second = i % 60
            f.write(json.dumps({"type": rng.randint(1, 3),
                                "time": f"2024-12-31T{10 + i // 3600 % 10:02d}:{i // 60 % 60:02d}:{second:02d}.{rng.randint(0, 999999):06d}",
                                "text": text, "details": details}, ensure_ascii=rng.random() < 0.5) + "\n")
EOF
    local -a files=(sample gen0 gen1 gen2 gen3 gen4 gen5 gen6)
    local -a editions=(0 13 7)
    local -a languages=(en ja)
    local -a sizes=(640x240 200x100 1000x600 320x480)
    local -a actions=(
        ""
        "--do select:1"
        "--do select:0,2"
        "--do select:2 --do click:details"
        "--do double-click:0"
        "--do click:clear"
        "--do scroll:5"
        "--do scroll:-3 --do select:0"
        "--do scroll:100 --do select:3"
        "--do filter:warning"
        "--do filter:error --do select:0"
        "--do filter:information --do scroll:2"
        "--do resize:400x150 --do select:1"
        "--do select:5 --do scroll:-2 --do double-click:4"
        "--do click:details --do click:clear"
    )
    local -a modes=(table dump png trace)
    local run=0
    for file in "${files[@]}"; do
        for a in "${!actions[@]}"; do
            # Each combination of file and action goes out in every mode, over a rotating pick of
            # edition, language and size.
            for m in "${!modes[@]}"; do
                local mode=${modes[$m]}
                local edition=${editions[$(((run + m) % ${#editions[@]}))]}
                local language=${languages[$(((run / 2 + m) % ${#languages[@]}))]}
                local size=${sizes[$(((run / 3 + m) % ${#sizes[@]}))]}
                local name
                name=$(printf 'run%04d' "$run")
                local -a args=(--events "$inputs/$file.jsonl" --edition "$edition"
                    --language "$language" --size "$size")
                # shellcheck disable=SC2206
                args+=(${actions[$a]})
                case $mode in
                    dump) args+=(--dump) ;;
                    png) args+=(--png "$out/$name.png") ;;
                    trace) args+=(--trace "$out/$name.trace") ;;
                esac
                echo "${args[*]}" >"$out/$name.args"
                "$binary" "${args[@]}" >"$out/$name.out" 2>"$out/$name.err"
                echo $? >"$out/$name.rc"
                run=$((run + 1))
            done
        done
    done
    # The rows of a followed standard input, printed as they come, with a dump at the end.
    for file in "${files[@]}"; do
        for size in 640x240 200x100; do
            local name
            name=$(printf 'run%04d' "$run")
            "$binary" --events - --follow --size "$size" --dump-on-exit "$out/$name.dump" \
                <"$inputs/$file.jsonl" >"$out/$name.out" 2>"$out/$name.err"
            echo $? >"$out/$name.rc"
            run=$((run + 1))
        done
    done
    # The module measures the current time as a sample of the time column: today's times are
    # masked in the traces.
    local today
    today=$(date +%m/%d/%y)
    sed -i "s|$today [0-9:]*|TODAY|g" ./*.trace
    echo "$run runs recorded"
}

compare() {
    local before=$1 after=$2 differ=0 count=0
    for path in "$before"/run*; do
        count=$((count + 1))
        if ! cmp -s "$path" "$after/$(basename "$path")"; then
            echo "differs: $(basename "$path")"
            differ=$((differ + 1))
        fi
    done
    echo "$count files compared, $differ differ"
    [ "$differ" -eq 0 ]
}

case ${1:-} in
    record) record "$2" "$3" ;;
    compare) compare "$2" "$3" ;;
    *) echo "usage: $0 record BINARY FOLDER | compare BEFORE AFTER" >&2; exit 2 ;;
esac
