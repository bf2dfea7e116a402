#!/usr/bin/env bash
# Records the outputs (table, dump, trace, PNG) of a fixed set of runs of nelvara-host into a
# folder, so that two builds can be compared byte for byte:
#   bash scripts/compare-outputs.sh record DIR [HOST]   then   cmp -r, or
#   bash scripts/compare-outputs.sh check DIR [HOST]    (records into a scratch folder and compares)
set -euo pipefail
mode=${1:?record or check}
dir=${2:?folder}
root=$(cd "$(dirname "$0")/.." && pwd)
host=${3:-$root/build/default/bin/nelvara-host}
if [[ $mode == check ]]; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
else
    out=$dir
    mkdir -p "$out"
fi
gen=/tmp/nelvara-compare-gen
mkdir -p "$gen"
# Generated events files: many rows, long texts, every type, details on some.
for n in 40 300; do
    : >"$gen/events-$n.jsonl"
    for ((i = 0; i < n; i++)); do
        t=$((1 + i % 4))
        printf '{"type": %d, "time": "2024-06-01T10:%02d:%02d", "text": "event %d of %d %s"%s}\n' \
            "$t" $((i / 60 % 60)) $((i % 60)) "$i" "$n" "$(printf 'x%.0s' $(seq 1 $((i % 17))))" \
            "$([[ $((i % 3)) == 0 ]] && printf ', "details": "details of %d\\nsecond line"' "$i")" \
            >>"$gen/events-$n.jsonl"
    done
done
# The sample, with a time on the event that has none: an event without one is stamped when it
# is read, which no two runs share.
sed 's/^{"type": \([0-9]*\), "text"/{"type": \1, "time": "2024-12-31T12:30:00", "text"/' \
    "$root/data/sample-events.jsonl" >"$gen/sample-events.jsonl"
files=("$gen/sample-events.jsonl" "$gen/events-40.jsonl" "$gen/events-300.jsonl")
actions=("" "--do select:0" "--do select:0,2" "--do select:1 --do click:details"
         "--do double-click:1" "--do click:clear" "--do scroll:5" "--do scroll:-3 --do select:2"
         "--do filter:warning" "--do filter:error --do select:0" "--do resize:800x300 --do select:3"
         "--do report:{\"type\":3,\"time\":\"2024-12-31T13:00:00\",\"text\":\"render_failed\"} --do select:0")
count=0
for f in "${files[@]}"; do
    for edition in 0 13; do
        for language in en ja; do
            for size in 640x240 320x160; do
                for a in "${actions[@]}"; do
                    count=$((count + 1))
                    base="$out/run-$count"
                    # shellcheck disable=SC2086
                    args=(--events "$f" --edition "$edition" --language "$language" --size "$size" $a)
                    TZ=UTC LC_ALL=C.UTF-8 "$host" "${args[@]}" >"$base.table" 2>"$base.err" || echo "status $?" >>"$base.err"
                    if ((count % 4 == 0)); then
                        TZ=UTC LC_ALL=C.UTF-8 "$host" "${args[@]}" --dump --trace "$base.trace" --png "$base.png" \
                            >"$base.dump" 2>>"$base.err" || echo "status $?" >>"$base.err"
                        # The list measures a time of now to size its Time column: the trace
                        # shows it, and only that differs from one run to the next.
                        sed -i -E "s#$(date +%m/%d/%y) [0-9]{2}:[0-9]{2}:[0-9]{2}#NOW#g" "$base.trace"
                    fi
                done
            done
        done
    done
done
echo "$count runs recorded"
if [[ $mode == check ]]; then
    diff -r "$dir" "$out" -q && echo "outputs identical"
fi
