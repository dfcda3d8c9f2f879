#!/usr/bin/env bash
# Runs every benchmark side by side with its peers and prints one table.
#
#   bench/run.sh BUILD [full|tiny]
#
# BUILD holds the Release build (ardelon-get and bench/bench-*). The data set,
# nginx's files, the download folders and the results go to BUILD/bench-work.
# "tiny" is a quick pass over a small data set that only checks that the
# harness works; its numbers mean nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/run.sh BUILD [full|tiny]}" && pwd)
scale=${2:-full}

case "$scale" in
  full) small=2000 large=200 page_mb=9 rounds=3 warmup=2 runs=5 rss_runs=5 few=1000 many=100000 ;;
  tiny) small=40 large=4 page_mb=1 rounds=1 warmup=1 runs=2 rss_runs=1 few=100 many=1000 ;;
  *) echo "unknown scale '$scale' (full or tiny)" >&2; exit 2 ;;
esac

ardelon_get=$build/ardelon-get
bench_data=$build/bench/bench-data
bench_analyse=$build/bench/bench-analyse
bench_window=$build/bench/bench-window
for program in "$ardelon_get" "$bench_data" "$bench_analyse" "$bench_window"; do
  [[ -x $program ]] || { echo "missing $program: build the Release tree first (make bench)" >&2; exit 1; }
done

work=$build/bench-work
www=$work/www-$scale
out=$work/out
results=$work/results-$scale
ngx=$work/nginx
rm -rf "$out" "$results" "$ngx"
mkdir -p "$www" "$out" "$results" "$ngx"

echo "== data set ($scale): $small x 20 KiB, $large x 1 MiB, a $page_mb MB page in GBK and in UTF-8"
"$bench_data" pictures "$www" "$small" "$large" "$page_mb"
"$bench_data" relative "$www" "$few" "$many"

# A free loopback port, picked by the kernel.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=http://127.0.0.1:$port
"$bench_data" albums "$www" "$base" "$out"

sed -e "s|@PORT@|$port|g" -e "s|@ROOT@|$www|g" -e "s|@WORK@|$ngx|g" -e "s|@USER@|$(id -un)|g" \
  -e "s|@GROUP@|$(id -gn)|g" "$here/nginx.conf" >"$ngx/nginx.conf"
nginx -p "$ngx" -e "$ngx/error.log" -c "$ngx/nginx.conf" &
nginx_pid=$!
stop_nginx() {
  if kill -0 "$nginx_pid" 2>/dev/null; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
}
trap stop_nginx EXIT
trap 'stop_nginx; exit 130' INT TERM

for _ in $(seq 100); do
  curl -sf -o /dev/null "$base/empty.html" && break
  kill -0 "$nginx_pid" 2>/dev/null || { echo "nginx did not start:" >&2; cat "$ngx/error.log" >&2; exit 1; }
  sleep 0.05
done
curl -sf -o /dev/null "$base/empty.html" || { echo "nginx does not answer on port $port" >&2; exit 1; }
echo "== nginx on 127.0.0.1:$port, $(nproc) cores"

fresh() { echo "rm -rf '$out/$1' && mkdir -p '$out/$1'"; }
# One case: its commands side by side, in rounds, so that a change in the
# machine's load over the minutes of a case falls on every command alike.
# Round r goes to NAME-r.json.
hf() {
  local name=$1
  shift
  for round in $(seq "$rounds"); do
    hyperfine --style basic --warmup "$warmup" --runs "$runs" --export-json "$results/$name-$round.json" "$@"
  done
}

# Every folder that a download filled must hold exactly the pictures of its set.
same_pictures() {
  local set=$1 folder=$2
  if ! diff -rq "$www/$set" "$out/$folder" >/dev/null; then
    echo "error: $out/$folder does not hold the pictures of $set" >&2
    exit 1
  fi
}

for set in small large; do
  echo "== $set pictures"
  hf "$set" \
    -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$base/$set.html' '$out/ardelon' >/dev/null" \
    -n curl --prepare "$(fresh curl)" "curl -s --http1.0 -K '$out/curl-$set.list'" \
    -n wget --prepare "$(fresh wget)" "wget -q -i '$out/wget-$set.list' -P '$out/wget'"
  for folder in ardelon curl wget; do same_pictures "$set" "$folder"; done
done

echo "== the window's worker"
hf window \
  -n window --prepare "$(fresh window)" \
  "QT_QPA_PLATFORM=offscreen '$bench_window' --report '$results/window.jsonl' '$base/small.html' '$out/window'" \
  -n "worker without a window" --prepare "$(fresh console)" \
  "'$bench_window' --console --report '$results/console.jsonl' '$base/small.html' '$out/console'" \
  -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$base/small.html' '$out/ardelon' >/dev/null" \
  -n "ardelon-get, empty album" --prepare "$(fresh empty)" \
  "'$ardelon_get' '$base/empty.html' '$out/empty' >/dev/null"
same_pictures small window
same_pictures small console
same_pictures small ardelon

# Albums of relative addresses: nothing is fetched, every picture is refused
# (so ardelon-get ends with status 1, hence -i) and stored empty, and its log
# line is written. The time per picture must not grow with the album.
echo "== the program's own work per picture: $few and $many relative addresses"
hf relative -i \
  -n "$few pictures" --prepare "$(fresh relative-few)" \
  "'$ardelon_get' '$base/relative-$few.html' '$out/relative-few' >/dev/null 2>&1" \
  -n "$many pictures" --prepare "$(fresh relative-many)" \
  "'$ardelon_get' '$base/relative-$many.html' '$out/relative-many' >/dev/null 2>&1" \
  -n "no pictures" --prepare "$(fresh relative-none)" \
  "'$ardelon_get' '$base/empty.html' '$out/relative-none' >/dev/null"
echo "$few $many" >"$results/relative-counts.txt"

grep_pattern="<img class='detail_std detail_clickable' src='\\K.*?(?=' />)"
for page in gbk utf8; do
  echo "== analysis of the big $page page"
  url=$base/big-$page.html
  pipeline="curl -s '$url' | grep -aioP \"$grep_pattern\" | wc -l"
  ours=$("$bench_analyse" "$url")
  theirs=$(bash -c "$pipeline")
  if [[ "$ours" != "$theirs" ]]; then
    echo "error: the analysis counts $ours pictures, the pipeline $theirs" >&2
    exit 1
  fi
  hf "analyse-$page" \
    -n ardelon "'$bench_analyse' '$url'" \
    -n "curl | grep | wc" "$pipeline"
  for _ in $(seq "$rss_runs"); do
    "$bench_analyse" --idle --rss "$results/rss-idle-$page.txt" "$url" >/dev/null
    "$bench_analyse" --rss "$results/rss-$page.txt" "$url" >/dev/null
  done
  stat -c %s "$www/big-$page.html" >"$results/size-$page.txt"
done

stop_nginx
trap - EXIT INT TERM

echo
python3 "$here/report.py" "$results" "$warmup" "$runs" | tee "$results/table.md"
