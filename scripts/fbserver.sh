#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1 for the tests of the remote
# path. "start ENVFILE" creates the test user QV_TEST with a password made up
# now (never stored in the repository) and writes the connection facts to
# ENVFILE (mode 600) for the test command to export. Needs root.
set -euo pipefail

SECDB=/var/lib/firebird/3.0/system/security3.fdb
RUNDIR=/run/firebird3.0

stop_server() {
  if pgrep -x fbguard >/dev/null; then pkill -x fbguard || true; fi
  for _ in $(seq 50); do
    pgrep -x firebird >/dev/null || return 0
    pkill -x firebird || true
    sleep 0.1
  done
  pkill -9 -x firebird || true
}

case "${1:-}" in
  start)
    envfile="${2:?usage: fbserver.sh start ENVFILE}"
    [[ $(id -u) -eq 0 ]] || { echo "fbserver.sh: the test server is started as root" >&2; exit 1; }
    stop_server
    mkdir -p "$RUNDIR" && chown firebird:firebird "$RUNDIR"
    # Lock files left by embedded use as root must stay usable by the server.
    if [[ -d /tmp/firebird ]]; then
      chown -R firebird:firebird /tmp/firebird || true
      chmod -R ug+rwX /tmp/firebird || true
    fi
    password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
    # The security database is reached embedded while no server holds it.
    isql-fb -q -user SYSDBA "$SECDB" >/dev/null <<SQL
create or alter user QV_TEST password '$password' using plugin Srp;
grant create database to user QV_TEST;
commit;
SQL
    chown firebird:firebird "$SECDB"
    dbdir=$(mktemp -d /tmp/qv-remote-XXXXXX)
    chmod 1777 "$dbdir"
    su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
    for _ in $(seq 100); do
      if (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then break; fi
      sleep 0.1
    done
    (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null || { echo "fbserver.sh: server did not start" >&2; exit 1; }
    umask 077
    cat >"$envfile" <<ENV
export QV_FB_HOST=127.0.0.1
export QV_FB_USER=QV_TEST
export QV_FB_PASSWORD=$password
export QV_FB_DIR=$dbdir
ENV
    ;;
  stop)
    stop_server
    dir="${2:-}"
    [[ -n "$dir" && -d "$dir" ]] && rm -rf "$dir"
    ;;
  *)
    echo "usage: fbserver.sh start ENVFILE | stop [DBDIR]" >&2
    exit 2
    ;;
esac
