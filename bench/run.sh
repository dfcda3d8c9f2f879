#!/usr/bin/env bash
# Runs every benchmark side by side with its peers and prints one table.
#
#   bench/run.sh BUILD [full|tiny]
#
# BUILD holds the Release build (ardelon-get and bench/bench-*). The data set,
# nginx's files, the download folders and the results go to BUILD/bench-work.
# "tiny" is a quick pass over a small data set that only checks that the
# harness works; its numbers mean nothing. BENCH_ONLY=CASE[,CASE...] runs only
# those cases: pictures, rate, window, relative, delayed, fetched, tls, analysis (the big pages'
# time and memory, and the peak memory of the largest album of relative
# addresses against curl's).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/run.sh BUILD [full|tiny]}" && pwd)
scale=${2:-full}

case "$scale" in
  full) small=2000 large=200 page_mb=9 rounds=3 warmup=2 runs=5 rss_runs=5 few=1000 many=100000 fetched=100000 delayed=100 whole=500
    uneven_small=1000 uneven_large=100 ;;
  tiny) small=40 large=4 page_mb=1 rounds=1 warmup=1 runs=2 rss_runs=1 few=100 many=1000 fetched=200 delayed=20 whole=50
    uneven_small=60 uneven_large=12 ;;
  *) echo "unknown scale '$scale' (full or tiny)" >&2; exit 2 ;;
esac
# BENCH_ROUNDS, BENCH_WARMUP and BENCH_RUNS change how often each command
# runs; BENCH_ONLY="uneven files" runs only those cases (of: small large rate
# window relative delayed whole uneven gallery files fetched tls print analyse).
rounds=${BENCH_ROUNDS:-$rounds}
warmup=${BENCH_WARMUP:-$warmup}
runs=${BENCH_RUNS:-$runs}
# Names may be separated by spaces or commas; "pictures" stands for small and
# large, "analysis" for analyse.
only=" $(echo "${BENCH_ONLY:-all}" | tr ',' ' ' | sed 's/\bpictures\b/small large/; s/\banalysis\b/analyse/') "
# Whether case $1 is to run.
want() { [[ $only == " all " || $only == *" $1 "* ]]; }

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
"$bench_data" many "$www" "$fetched"

# A free loopback port, picked by the kernel.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=http://127.0.0.1:$port
"$bench_data" albums "$www" "$base" "$out"

sed -e "s|@PORT@|$port|g" -e "s|@ROOT@|$www|g" -e "s|@WORK@|$ngx|g" -e "s|@USER@|$(id -un)|g" \
  -e "s|@GROUP@|$(id -gn)|g" "$here/nginx.conf" >"$ngx/nginx.conf"
nginx -p "$ngx" -e "$ngx/error.log" -c "$ngx/nginx.conf" &
nginx_pid=$!
# Ends a server started in the background, once.
stop_pid() {
  if kill -0 "$1" 2>/dev/null; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
stop_nginx() { stop_pid "$nginx_pid"; }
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

if want small || want large; then
for set in small large; do
  want "$set" || continue
  echo "== $set pictures"
  hf "$set" \
    -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$base/$set.html' '$out/ardelon' >/dev/null" \
    -n curl --prepare "$(fresh curl)" "curl -s --http1.0 -K '$out/curl-$set.list'" \
    -n wget --prepare "$(fresh wget)" "wget -q -i '$out/wget-$set.list' -P '$out/wget'"
  for folder in ardelon curl wget; do same_pictures "$set" "$folder"; done
done
fi

# --limit-rate bounds the whole run, all pictures in flight together; curl's
# bounds each transfer, and curl -K fetches one at a time, so its run is held
# to the same rate. The rate is the set's size a second: both should take about
# a second, and ardelon-get no less.
if want rate; then
  rate_bytes=$(du -sb "$www/small" | cut -f1)
  printf "%s\n%s\n" "$rate_bytes" "$rate_bytes" >"$results/rate.txt"  # the size, then the rate
  echo "== --limit-rate $rate_bytes"
  hf rate \
    -n ardelon-get --prepare "$(fresh ardelon)" \
    "'$ardelon_get' --limit-rate $rate_bytes '$base/small.html' '$out/ardelon' >/dev/null" \
    -n curl --prepare "$(fresh curl)" "curl -s --http1.0 --limit-rate $rate_bytes -K '$out/curl-small.list'"
  for folder in ardelon curl; do same_pictures small "$folder"; done
fi

# The picture pattern as grep reads it.
grep_pattern="<img class='detail_std detail_clickable' src='\\K.*?(?=' />)"

# The files alone: each picture's cost on the disk, against copying the same
# files (the floor of making them) and curl fetching them as many at once;
# also onto tmpfs, where the disk costs least.
if want files; then
  echo "== $small x 20 KiB against cp -r and curl --parallel-max 16"
  shm=$(mktemp -d /dev/shm/ardelon-bench.XXXXXX)
  hf files \
    -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$base/small.html' '$out/ardelon' >/dev/null" \
    -n "ardelon-get --jobs 16" --prepare "$(fresh ardelon16)" \
    "'$ardelon_get' --jobs 16 '$base/small.html' '$out/ardelon16' >/dev/null" \
    -n "cp -r" --prepare "rm -rf '$out/cp'" "cp -r '$www/small' '$out/cp'" \
    -n "curl --parallel-max 16" --prepare "$(fresh curl)" \
    "curl -s --http1.0 --parallel --parallel-max 16 -K '$out/curl-small.list'" \
    -n "ardelon-get, tmpfs" --prepare "rm -rf '$shm/ardelon' && mkdir -p '$shm/ardelon'" \
    "'$ardelon_get' '$base/small.html' '$shm/ardelon' >/dev/null" \
    -n "cp -r, tmpfs" --prepare "rm -rf '$shm/cp'" "cp -r '$www/small' '$shm/cp'"
  for folder in ardelon ardelon16 cp curl; do same_pictures small "$folder"; done
  diff -rq "$www/small" "$shm/ardelon" >/dev/null || { echo "error: $shm/ardelon is not the small set" >&2; exit 1; }
  rm -rf "$shm"
  echo "$small" >"$results/files-count.txt"
fi

# Many fetched pictures of 2 KB: the cost of each picture's transfer, file
# and log line, and the peak memory of the whole run, against curl fetching
# the same list as many at once.
if want fetched; then
  echo "== $fetched x 2 KB against curl --parallel"
  hf fetched \
    -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$base/many.html' '$out/ardelon' >/dev/null" \
    -n "curl --parallel" --prepare "$(fresh curl)" "curl -s --http1.0 --parallel -K '$out/curl-many.list'"
  for folder in ardelon curl; do same_pictures many "$folder"; done
  for _ in $(seq "$rss_runs"); do
    rm -rf "$out/ardelon" "$out/curl" && mkdir -p "$out/ardelon" "$out/curl"
    /usr/bin/time -q -a -o "$results/rss-fetched-ardelon.txt" -f %M \
      "$ardelon_get" "$base/many.html" "$out/ardelon" >/dev/null
    /usr/bin/time -q -a -o "$results/rss-fetched-curl.txt" -f %M \
      curl -s --http1.0 --parallel -K "$out/curl-many.list" >/dev/null 2>&1
  done
  echo "$fetched" >"$results/fetched-count.txt"
fi

# -g on the largest album of relative addresses: the addresses written out,
# against the pipeline that finds them too.
if want print; then
  echo "== -g on the album of $many relative addresses against curl | grep | wc"
  hf print \
    -n "ardelon-get -g" "'$ardelon_get' -g '$base/relative-$many.html' >/dev/null" \
    -n "curl | grep | wc" "curl -s '$base/relative-$many.html' | grep -aoP \"$grep_pattern\" | wc -l"
  echo "$many" >"$results/print-count.txt"
fi

if want window; then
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
fi

# Albums of relative addresses: nothing is fetched, every picture is refused
# (so ardelon-get ends with status 1, hence -i) and stored empty, and its log
# line is written. The time per picture must not grow with the album.
if want relative; then
echo "== the program's own work per picture: $few and $many relative addresses"
hf relative -i \
  -n "$few pictures" --prepare "$(fresh relative-few)" \
  "'$ardelon_get' '$base/relative-$few.html' '$out/relative-few' >/dev/null 2>&1" \
  -n "$many pictures" --prepare "$(fresh relative-many)" \
  "'$ardelon_get' '$base/relative-$many.html' '$out/relative-many' >/dev/null 2>&1" \
  -n "no pictures" --prepare "$(fresh relative-none)" \
  "'$ardelon_get' '$base/empty.html' '$out/relative-none' >/dev/null"
echo "$few $many" >"$results/relative-counts.txt"
fi

# A distant site: our own server answers every picture and album page under
# /slow/ after 30 ms, and those under /uneven after 6 to 54 ms (mean 30), each
# its own. gallery-dl's generic extractor takes only an album on
# port 80 (or a host name without a port), so the server gets a loopback
# address of its own on port 80 where it may (root); elsewhere it takes a free
# port and gallery-dl is left out.
if want delayed || want whole || want uneven || want gallery; then
delay_ms=30
uneven_ms=6-54
www_delay=$work/www-delay-$scale
mkdir -p "$www_delay"
delay_address=127.0.0.15
delay_port=80
if [[ $(id -u) != 0 ]] || ! python3 -c "import socket; socket.socket().bind(('$delay_address', 80))" 2>/dev/null; then
  delay_address=127.0.0.1
  delay_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fi
if [[ $delay_port == 80 ]]; then delay_base=http://$delay_address; else delay_base=http://$delay_address:$delay_port; fi
gallery=yes
if [[ $delay_port != 80 ]]; then
  echo "note: port 80 of a loopback address of its own is not available: the gallery-dl rows are left out"
  gallery=
elif ! command -v gallery-dl >/dev/null; then
  echo "note: gallery-dl is not installed: its rows are left out"
  gallery=
fi
python3 "$here/delay_data.py" "$www_delay" slow "$delayed" 204800 "$delay_base" "$out"
python3 "$here/delay_data.py" "$www_delay" fast "$whole" 20480 "$delay_base" "$out"
python3 "$here/delay_data.py" "$www_delay" slow-empty 0 0 "$delay_base" "$out"
python3 "$here/delay_data.py" "$www_delay" uneven-small "$uneven_small" 20480 "$delay_base" "$out"
python3 "$here/delay_data.py" "$www_delay" uneven-large "$uneven_large" 204800 "$delay_base" "$out"
python3 "$here/delay_data.py" "$www_delay" uneven-empty 0 0 "$delay_base" "$out"
python3 "$here/gallery_data.py" "$www_delay" "$whole" 20480
python3 "$here/DelayServer.py" "$www_delay" "$delay_address" "$delay_port" "$delay_ms" /slow "$uneven_ms" /uneven &
delay_pid=$!
stop_servers() {
  stop_nginx
  stop_pid "$delay_pid"
}
trap stop_servers EXIT
trap 'stop_servers; exit 130' INT TERM
for _ in $(seq 100); do
  curl -sf -o /dev/null "$delay_base/fast.html" && break
  sleep 0.05
done
echo "$delayed $whole" >"$results/delayed-counts.txt"
if want delayed; then
echo "== $delayed x 200 KB, each answered after $delay_ms ms, from $delay_base"
gallery_cmd=()
[[ -n $gallery ]] && gallery_cmd=(-n gallery-dl --prepare "$(fresh gallery)" \
  "gallery-dl -q -D '$out/gallery' 'generic:$delay_base/slow.html'")
hf delayed \
  -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$delay_base/slow.html' '$out/ardelon' >/dev/null" \
  -n "ardelon-get --jobs 8" --prepare "$(fresh ardelon8)" \
  "'$ardelon_get' --jobs 8 '$delay_base/slow.html' '$out/ardelon8' >/dev/null" \
  -n "curl --parallel" --prepare "$(fresh curl)" "curl -s --parallel --parallel-max 8 -K '$out/curl-slow.list'" \
  -n "aria2c -j8" --prepare "$(fresh aria2c)" "aria2c -q -j8 -d '$out/aria2c' -i '$out/aria2-slow.list'" \
  -n wget --prepare "$(fresh wget)" "wget -q -i '$out/wget-slow.list' -P '$out/wget'" \
  "${gallery_cmd[@]}"
folders="ardelon ardelon8 curl aria2c wget${gallery:+ gallery}"
for folder in $folders; do
  diff -rq "$www_delay/slow" "$out/$folder" >/dev/null || { echo "error: $out/$folder does not hold the pictures" >&2; exit 1; }
done
hf delayed-window \
  -n window --prepare "$(fresh window)" \
  "QT_QPA_PLATFORM=offscreen '$bench_window' --report '$results/delayed-window.jsonl' '$delay_base/slow.html' '$out/window'" \
  -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$delay_base/slow.html' '$out/ardelon' >/dev/null" \
  -n "ardelon-get, empty album" --prepare "$(fresh empty)" \
  "'$ardelon_get' '$delay_base/slow-empty.html' '$out/empty' >/dev/null"
diff -rq "$www_delay/slow" "$out/window" >/dev/null || { echo "error: the window did not store the pictures" >&2; exit 1; }
fi
if want uneven; then
  # Each response late by its own 6 to 54 ms: the same number in flight for
  # all three, so that only the use of a freed connection differs.
  echo "$uneven_small $uneven_large" >"$results/uneven-counts.txt"
  for set in small large; do
    for k in 6 8 16; do
      echo "== uneven delays ($uneven_ms ms), uneven-$set, $k at once"
      hf "uneven-$set-$k" \
        -n "ardelon-get --jobs $k" --prepare "$(fresh ardelon)" \
        "'$ardelon_get' --jobs $k '$delay_base/uneven-$set.html' '$out/ardelon' >/dev/null" \
        -n "curl --parallel" --prepare "$(fresh curl)" \
        "curl -s --parallel --parallel-max $k -K '$out/curl-uneven-$set.list'" \
        -n "aria2c -j$k" --prepare "$(fresh aria2c)" \
        "aria2c -q -j$k -d '$out/aria2c' -i '$out/aria2-uneven-$set.list'" \
        -n "ardelon-get, empty album" --prepare "$(fresh empty)" \
        "'$ardelon_get' --jobs $k '$delay_base/uneven-empty.html' '$out/empty' >/dev/null"
      for folder in ardelon curl aria2c; do
        diff -rq "$www_delay/uneven-$set" "$out/$folder" >/dev/null ||
          { echo "error: $out/$folder does not hold the pictures of uneven-$set" >&2; exit 1; }
      done
    done
  done
fi
if [[ -n $gallery ]] && want whole; then
  echo "== the whole job against gallery-dl: $whole x 20 KB, no delay"
  hf whole \
    -n ardelon-get --prepare "$(fresh ardelon)" "'$ardelon_get' '$delay_base/fast.html' '$out/ardelon' >/dev/null" \
    -n gallery-dl --prepare "$(fresh gallery)" "gallery-dl -q -D '$out/gallery' 'generic:$delay_base/fast.html'"
  for folder in ardelon gallery; do
    diff -rq "$www_delay/fast" "$out/$folder" >/dev/null || { echo "error: $out/$folder does not hold the pictures" >&2; exit 1; }
  done
fi
# A gallery page of common markup: each full size linked from its thumbnail,
# relative addresses, lazy loading. ardelon-get --pictures fetches the full
# sizes alone; wget's recursive mode and gallery-dl's generic mode fetch what
# they find, thumbnails among it.
if want gallery; then
  echo "== a gallery page of common markup: $whole full sizes behind thumbnails"
  gallery_cmds=(-n "ardelon-get --pictures" --prepare "$(fresh ardelon)"
    "'$ardelon_get' --pictures '$delay_base/gallery.html' '$out/ardelon' >/dev/null"
    -n "wget -r -l1 -H -nd -A jpg" --prepare "$(fresh wget)"
    "wget -q -r -l1 -H -nd -A jpg -P '$out/wget' '$delay_base/gallery.html'")
  [[ -n $gallery ]] && gallery_cmds+=(-n gallery-dl --prepare "$(fresh gallery)"
    "gallery-dl -q -D '$out/gallery' 'generic:$delay_base/gallery.html'")
  hf gallery "${gallery_cmds[@]}"
  diff -rq --exclude=thumb "$www_delay/gallery" "$out/ardelon" >/dev/null ||
    { echo "error: $out/ardelon does not hold the gallery's full sizes" >&2; exit 1; }
  echo "$whole" >"$results/gallery-count.txt"
fi
stop_pid "$delay_pid"
trap stop_nginx EXIT
trap 'stop_nginx; exit 130' INT TERM
fi

# Over TLS with HTTP/2 offered: nginx with a self-signed certificate that
# both clients are told to trust, the small set's album against curl
# fetching the same list as many at once (multiplexed over HTTP/2, as curl
# --parallel does by default), at 6 and at 16 in flight; then the same
# through a relay that adds 20 ms of round trip to every connection.
if want tls; then
  tls=$work/tls
  rm -rf "$tls" && mkdir -p "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$tls/key.pem" \
    -out "$tls/cert.pem" -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
  free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
  tls_port=$(free_port)
  relay_port=$(free_port)
  relay_ms=20
  # The pages name the pictures by the address they are fetched from: nginx's
  # own port, or the relay's. Each set of pages has a folder of its own that
  # links to the pictures.
  for via in direct relay; do
    mkdir -p "$tls/www-$via" "$out/tls-$via"
    for set in small large many; do ln -sfn "$www/$set" "$tls/www-$via/$set"; done
  done
  "$bench_data" albums "$tls/www-direct" "https://127.0.0.1:$tls_port/direct" "$out/tls-direct"
  "$bench_data" albums "$tls/www-relay" "https://127.0.0.1:$relay_port/relay" "$out/tls-relay"
  mkdir -p "$tls/www"
  ln -sfn "$tls/www-direct" "$tls/www/direct"
  ln -sfn "$tls/www-relay" "$tls/www/relay"
  sed -e "s|@PORT@|$tls_port|g" -e "s|@ROOT@|$tls/www|g" -e "s|@WORK@|$tls|g" -e "s|@USER@|$(id -un)|g" \
    -e "s|@GROUP@|$(id -gn)|g" "$here/nginx-tls.conf" >"$tls/nginx.conf"
  nginx -p "$tls" -e "$tls/error.log" -c "$tls/nginx.conf" &
  tls_pid=$!
  python3 "$here/DelayRelay.py" "$relay_port" "$tls_port" "$relay_ms" &
  relay_pid=$!
  stop_tls() {
    stop_nginx
    stop_pid "$tls_pid"
    stop_pid "$relay_pid"
  }
  trap stop_tls EXIT
  trap 'stop_tls; exit 130' INT TERM
  for base_tls in "https://127.0.0.1:$tls_port/direct" "https://127.0.0.1:$relay_port/relay"; do
    for _ in $(seq 100); do
      curl -sf --cacert "$tls/cert.pem" -o /dev/null "$base_tls/empty.html" && break
      sleep 0.05
    done
    curl -sf --cacert "$tls/cert.pem" -o /dev/null "$base_tls/empty.html" ||
      { echo "nothing answers at $base_tls:" >&2; cat "$tls/error.log" >&2; exit 1; }
  done
  echo "$small $relay_ms" >"$results/tls-counts.txt"
  for via in direct relay; do
    for k in 6 16; do
      echo "== TLS with HTTP/2 ($via), $small x 20 KiB, $k in flight"
      base_tls=https://127.0.0.1:$tls_port/$via
      [[ $via == relay ]] && base_tls=https://127.0.0.1:$relay_port/$via
      hf "tls-$via-$k" \
        -n "ardelon-get --jobs $k" --prepare "$(fresh ardelon)" \
        "'$ardelon_get' --cacert '$tls/cert.pem' --jobs $k '$base_tls/small.html' '$out/ardelon' >/dev/null" \
        -n "curl --parallel-max $k" --prepare "rm -rf '$out/tls-$via/curl' && mkdir -p '$out/tls-$via/curl'" \
        "curl -s --cacert '$tls/cert.pem' --parallel --parallel-max $k -K '$out/tls-$via/curl-small.list'"
      same_pictures small ardelon
      same_pictures small "tls-$via/curl"
    done
  done
  stop_pid "$tls_pid"
  stop_pid "$relay_pid"
  trap stop_nginx EXIT
  trap 'stop_nginx; exit 130' INT TERM
fi

if want analyse; then
for page in gbk utf8; do
  want analyse || break
  echo "== analysis of the big $page page"
  url=$base/big-$page.html
  pipeline="curl -s '$url' | grep -aioP \"$grep_pattern\" | wc -l"
  ours=$("$bench_analyse" "$url")
  theirs=$(bash -c "$pipeline")
  printed=$("$ardelon_get" -g "$url" | wc -l)
  if [[ "$ours" != "$theirs" || "$printed" != "$theirs" ]]; then
    echo "error: the analysis counts $ours pictures, -g prints $printed, the pipeline $theirs" >&2
    exit 1
  fi
  # -g: the whole program on the page, its addresses written out.
  hf "analyse-$page" \
    -n ardelon "'$bench_analyse' '$url'" \
    -n "ardelon-get -g" "'$ardelon_get' -g '$url' >/dev/null" \
    -n "curl | grep | wc" "$pipeline"
  for _ in $(seq "$rss_runs"); do
    "$bench_analyse" --idle --rss "$results/rss-idle-$page.txt" "$url" >/dev/null
    "$bench_analyse" --rss "$results/rss-$page.txt" "$url" >/dev/null
  done
  stat -c %s "$www/big-$page.html" >"$results/size-$page.txt"
done

# The peak memory of the whole program on the largest album of relative
# addresses (every picture refused and stored empty), against curl's on the
# same page: the resident peak of each process, in KiB.
echo "== peak memory: ardelon-get and curl on the album of $many relative addresses"
for _ in $(seq "$rss_runs"); do
  rm -rf "$out/relative-rss" && mkdir -p "$out/relative-rss"
  /usr/bin/time -q -a -o "$results/rss-album-ardelon.txt" -f %M \
    "$ardelon_get" "$base/relative-$many.html" "$out/relative-rss" >/dev/null 2>&1 || true
  /usr/bin/time -q -a -o "$results/rss-album-curl.txt" -f %M curl -s -o /dev/null "$base/relative-$many.html"
done
echo "$many" >"$results/album-rss-count.txt"
fi

stop_nginx
trap - EXIT INT TERM

echo
python3 "$here/report.py" "$results" "$warmup" "$runs" | tee "$results/table.md"
