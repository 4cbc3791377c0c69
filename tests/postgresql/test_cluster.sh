#!/usr/bin/env bash
# A throwaway PostgreSQL server for the archive's tests, on a free loopback port under STATE_DIR,
# run as an unprivileged user (the tests may run as root, which the server refuses to be), with
# TLS from a test authority made here. CTest starts it before the tests that need it and stops it
# after them, failed or not.
#   test_cluster.sh start STATE_DIR   writes STATE_DIR/cluster.env for the tests to read
#   test_cluster.sh stop STATE_DIR    stops the server by the pid it started it with
# Without the server's programs, start says why and leaves no cluster.env, so that the tests skip,
# except under CI, where they must run: there it fails.
set -euo pipefail
readonly action=$1 state=$2
readonly bin=${UPO_POSTGRESQL_BIN:-/usr/lib/postgresql/15/bin}
readonly superuser=upo_test
readonly start_polls=100 stop_polls=100 poll_seconds=0.1

stop() {
  [ -f "$state/server.pid" ] || return 0
  local pid
  pid=$(cat "$state/server.pid")
  # SIGINT: a fast shutdown, ending every session.
  kill -INT "$pid" 2>/dev/null || true
  for ((poll = 0; poll < stop_polls; ++poll)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep "$poll_seconds"
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$state"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() {
  stop
  if [ ! -x "$bin/postgres" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL's server is not installed in $bin (scripts/install-deps installs it): its tests are skipped" >&2
    [ -n "${CI:-}" ] && exit 1
    exit 0
  fi
  mkdir -p "$state"
  chmod 0755 "$state"
  local run_as=()
  if [ "$(id -u)" -eq 0 ]; then
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  local data=$state/data
  mkdir -p "$data" "$state/socket"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$data" "$state/socket"
  chmod 0700 "$data"
  "${run_as[@]}" "$bin/initdb" -D "$data" -U "$superuser" -A trust -E UTF8 --locale=C -N >"$state/initdb.log" 2>&1 ||
    { cat "$state/initdb.log" >&2; exit 1; }

  # The test authority and the server's certificate, named localhost only: a client that asks for
  # 127.0.0.1 under verify-full must be refused.
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  openssl req -x509 "${ec[@]}" -keyout "$state/ca.key" -out "$state/ca.crt" -subj /CN=upo-test-authority \
    -days 2 2>/dev/null
  openssl req "${ec[@]}" -keyout "$data/server.key" -out "$state/server.csr" -subj /CN=localhost 2>/dev/null
  openssl x509 -req -in "$state/server.csr" -CA "$state/ca.crt" -CAkey "$state/ca.key" -CAcreateserial \
    -out "$data/server.crt" -days 2 -extfile <(printf 'subjectAltName=DNS:localhost\n') 2>/dev/null
  chmod 0600 "$data/server.key"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$data/server.key" "$data/server.crt"

  # The role the .pgpass test signs in as, by password; every other role is trusted.
  cat >"$data/pg_hba.conf" <<HBA
local all all trust
host all upo_pgpass 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
HBA

  local port
  port=$(free_port)
  # fsync off: a test server's data need not outlive a power cut.
  "${run_as[@]}" "$bin/postgres" -D "$data" -p "$port" -c listen_addresses=127.0.0.1 \
    -c unix_socket_directories="$state/socket" -c fsync=off -c full_page_writes=off \
    -c ssl=on -c ssl_cert_file=server.crt -c ssl_key_file=server.key -c max_connections=100 \
    >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  for ((poll = 0; poll < start_polls; ++poll)); do
    if "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" -U "$superuser"; then
      cat >"$state/cluster.env" <<ENV
port=$port
superuser=$superuser
ca=$state/ca.crt
ENV
      echo "PostgreSQL test server on 127.0.0.1:$port (pid $(cat "$state/server.pid"))"
      return 0
    fi
    kill -0 "$(cat "$state/server.pid")" 2>/dev/null || break
    sleep "$poll_seconds"
  done
  cat "$state/server.log" >&2
  stop
  exit 1
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
