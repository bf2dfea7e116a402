#!/usr/bin/env bash
# Records what nelvara-host writes (table, dump, trace, PNG, standard error, exit status) over a
# fixed set of runs into a folder, so that two builds can be compared byte for byte:
#   bash scripts/compare-outputs.sh record DIR [PROGRAM]
#   bash scripts/compare-outputs.sh compare DIR_A DIR_B
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

record() {
    local out="$1" program="${2:-$here/build/default/bin/nelvara-host}"
    mkdir -p "$out"
    local work; work="$(mktemp -d)"
    trap 'rm -rf "$work"' RETURN
    # Generated events: many rows, every type, long and Japanese texts, details and none.
    python3 - "$work" "$here/data/sample-events.jsonl" <<'PY'
import json, sys, random
work, sample = sys.argv[1], sys.argv[2]
random.seed(27)
# The sample's events without a time would be stamped when read: they get a fixed one.
with open(sample, encoding="utf-8") as f, open(f"{work}/sample.jsonl", "w", encoding="utf-8") as out:
    for line in f:
        if line.strip():
            e = json.loads(line)
            e.setdefault("time", "2024-05-06T07:08:09")
            out.write(json.dumps(e, ensure_ascii=False) + "\n")
for n, name in ((0, "empty"), (3, "few"), (60, "some"), (2000, "many")):
    with open(f"{work}/{name}.jsonl", "w", encoding="utf-8") as f:
        for i in range(n):
            t = random.choice([1, 2, 3, 3, 7])
            text = random.choice(["render failed", "low disk", "plug-in loaded", "フレーム落ち",
                                  "a much longer message that will not fit in the event column at all " * 2])
            e = {"type": t, "text": f"{text} {i}", "time": f"2024-06-{1 + i % 28:02d}T{i % 24:02d}:{i % 60:02d}:{(i * 7) % 60:02d}"}
            if i % 3:
                e["details"] = f"details of {i}\nsecond line"
            f.write(json.dumps(e, ensure_ascii=False) + "\n")
PY
    local files=("$work/sample.jsonl" "$work/empty.jsonl" "$work/few.jsonl" \
                 "$work/some.jsonl" "$work/many.jsonl")
    local actions=("" "select:0" "select:0,2" "select:1 --do click:details" "click:clear" \
                   "scroll:5" "scroll:40 --do select:3" "double-click:1" \
                   "filter:warning" "filter:error --do select:0" "resize:800x300" \
                   "select:2 --do scroll:-3 --do click:clear" \
                   'report:{"type":3,"text":"render_failed","time":"2024-06-01T12:00:00"} --do select:0')
    local n=0
    for file in "${files[@]}"; do
        for edition in 0 13; do
            for language in en ja; do
                for size in 640x240 300x150; do
                    for action in "${actions[@]}"; do
                        for mode in table dump trace png; do
                            n=$((n + 1))
                            local args=(--events "$file" --edition "$edition" --language "$language"
                                        --size "$size" --locale C)
                            if [ -n "$action" ]; then
                                # shellcheck disable=SC2206
                                local split=($action)
                                args+=(--do "${split[@]}")
                            fi
                            case "$mode" in
                                dump) args+=(--dump) ;;
                                trace) args+=(--trace "$out/$n.trace") ;;
                                png) args+=(--png "$out/$n.png") ;;
                            esac
                            local status=0
                            "$program" "${args[@]}" >"$out/$n.out" 2>"$out/$n.err" || status=$?
                            sed -i "s#$work#WORK#g" "$out/$n.err"
                            echo "$status ${args[*]}" | sed "s#$work#WORK#g; s#$out#OUT#g" >"$out/$n.args"
                        done
                    done
                done
            done
        done
    done
    echo "recorded $n runs into $out"
}

# "Clear All" reports an event stamped with the wall clock: where two text outputs differ, they
# are compared again with the time stamps of that day taken out.
stamp='[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
unstamped() { sed -E "s#$stamp#TIME#g" "$1"; }

compare() {
    local a="$1" b="$2" differ=0 count=0 stamped=0
    for f in "$a"/*; do
        count=$((count + 1))
        local other; other="$b/$(basename "$f")"
        cmp -s "$f" "$other" && continue
        if [[ "$f" != *.png ]] && cmp -s <(unstamped "$f") <(unstamped "$other"); then
            stamped=$((stamped + 1))
            continue
        fi
        echo "differs: $(basename "$f")"
        differ=$((differ + 1))
    done
    echo "$stamped files differ only in the wall-clock time of a reported event"
    [ "$(ls "$a" | wc -l)" = "$(ls "$b" | wc -l)" ] || { echo "file counts differ"; differ=1; }
    echo "compared $count files, $differ differ"
    [ "$differ" = 0 ]
}

case "${1:-}" in
    record) shift; record "$@" ;;
    compare) shift; compare "$@" ;;
    *) echo "usage: $0 record DIR [PROGRAM] | compare DIR_A DIR_B" >&2; exit 2 ;;
esac
