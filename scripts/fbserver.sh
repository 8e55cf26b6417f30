#!/usr/bin/env bash
# A private Firebird server on 127.0.0.1 for the tests of the remote path.
#
#   scripts/fbserver.sh run COMMAND [ARG...]
#
# starts the server, runs COMMAND with the connection facts in its
# environment and with FIREBIRD naming a client configuration that never
# reaches the machine's own server (see qv_fbclient_root), and stops the
# server afterwards, returning COMMAND's status. Sourced (as scripts/test.sh
# does), it defines qv_fbserver_start FOLDER, qv_fbserver_stop and
# qv_fbclient_root FOLDER instead.
#
# The server is a child of this shell, run as the current user from a
# folder of its own: its own copy of the configuration (a free port, loopback
# only), a security database made for the run with the one user QV_TEST and a
# password made up now, its own lock and temporary folders. It runs in a
# session of its own, which is stopped with it: every process of the session
# (a server program that runs the server as its child rather than exec), by
# process id, and only while the ids still name them; it dies with the shell
# that started it. The machine's own Firebird (server, configuration,
# security database, lock folder) is never stopped or written: its
# configuration files are only copied.
#
# COMMAND runs in a session of its own: a signal to the script is passed on
# to all of COMMAND's processes as TERM, and the script waits until they have
# ended before it stops the server and removes its folder. Killed with KILL
# while COMMAND runs, the script leaves nothing running either: qv_run's guard
# process ends COMMAND's processes, waits for the server and removes the
# folder.
#
# The functions work the same sourced into a shell with job control (set -m).
#
# Exported on success: QV_FB_HOST (127.0.0.1/PORT), QV_FB_USER,
# QV_FB_PASSWORD, QV_FB_DIR (a folder the server may create databases in).
# On failure they are unset and QV_FB_UNAVAILABLE says why, for the tests'
# skip message.

QV_FB_SERVER=${QV_FB_SERVER:-/usr/sbin/firebird}
# This file, which qv_run's guard sources.
qv_fbserver_script="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
qv_fbserver_pid=""
qv_fbserver_parent=""
qv_fbserver_started=""
# The processes of the server's session once it listens, as PID:START (start
# time) words: stopped with it even when the server's own process has gone.
qv_fbserver_session=""
qv_fbserver_folder=""
qv_run_pid=""
qv_run_stopping=""
qv_run_launching=""
qv_run_pending=""
# The folder qv_run's guard removes when this shell dies during qv_run (the
# caller's run folder; empty: none).
qv_run_folder=""

# The folder of the installed Firebird that holds firebird.msg, intl/ and
# plugins/ beside the configuration.
qv_fbserver_install() {
  local msg
  for msg in /usr/lib/*/firebird/3.0/firebird.msg /usr/lib/firebird/3.0/firebird.msg; do
    [[ -f "$msg" ]] && { dirname "$msg"; return 0; }
  done
  return 1
}

# qv_now: qv_now_ms, the time now in milliseconds. Every wait is measured by
# it, not by counting sleeps: on a loaded machine a look at /proc takes longer
# than the sleep after it.
qv_now() {
  local t=${EPOCHREALTIME:-}
  [[ -n "$t" ]] || t=$(date +%s.%6N)
  qv_now_ms=$((${t//[!0-9]/} / 1000))
}

# qv_fbserver_members SESSION STARTED: qv_fbserver_member_ids, the processes
# of session SESSION that have not ended and started no earlier than STARTED,
# as PID:START words.
qv_fbserver_members() {
  local file stat fields id
  qv_fbserver_member_ids=()
  for file in /proc/[0-9]*/stat; do
    { read -r stat <"$file"; } 2>/dev/null || continue
    # Split by the shell itself: fields of numbers and a state letter.
    fields=(${stat##*) })
    [[ "${fields[3]:-}" == "$1" && "${fields[0]:-}" != Z && "${fields[19]:-}" =~ ^[0-9]+$ ]] || continue
    ((fields[19] >= ${2:-0})) || continue
    id=${file#/proc/}
    qv_fbserver_member_ids+=("${id%/stat}:${fields[19]}")
  done
}

# qv_fbserver_signal SIGNAL: keeps in qv_fbserver_member_ids those processes
# that still run with the start time recorded (an id is reused once its
# process is gone), sends them SIGNAL unless it is empty, and succeeds when
# any are left.
qv_fbserver_signal() {
  local entry stat fields left=()
  for entry in "${qv_fbserver_member_ids[@]}"; do
    { read -r stat <"/proc/${entry%%:*}/stat"; } 2>/dev/null || continue
    fields=(${stat##*) })
    [[ "${fields[0]:-}" != Z && "${fields[19]:-}" == "${entry#*:}" ]] || continue
    left+=("$entry")
    [[ -n "$1" ]] && kill "-$1" "${entry%%:*}" 2>/dev/null
  done
  qv_fbserver_member_ids=("${left[@]}")
  ((${#left[@]}))
}

# The socket inodes that process $1 holds, each between spaces.
qv_fbserver_sockets() {
  echo " $(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\].*/\1/p' | tr '\n' ' ') "
}

# qv_fbserver_port PID PORT: 0 when the server PID (or another process of its
# session: a server program may run the server as its child) listens on TCP
# port PORT, 2 when a socket of a process outside the session holds the port,
# 1 otherwise (read from /proc, so that a port taken by someone else is never
# mistaken for ours). Read by the shell itself: it is asked every 0.1 s while
# the server starts.
qv_fbserver_port() {
  local pid="$1" port table local state inode listening="" held="" fds entry
  printf -v port ':%04X' "$2"
  for table in /proc/net/tcp /proc/net/tcp6; do
    [[ -r "$table" ]] || continue
    while read -r _ local _ state _ _ _ _ _ inode _; do
      [[ "${local: -5}" == "$port" && "$inode" =~ ^[1-9][0-9]*$ ]] || continue
      held+=" $inode"
      [[ "$state" == 0A ]] && listening+=" $inode"
    done <"$table"
  done
  [[ -n "$held" ]] || return 1
  fds=$(qv_fbserver_sockets "$pid")
  for inode in $held; do
    [[ "$fds" == *" $inode "* ]] && continue
    # Not the server's own: look at its session (only now, a look at all of
    # /proc being slow).
    qv_fbserver_members "$pid" "$qv_fbserver_started"
    for entry in "${qv_fbserver_member_ids[@]}"; do
      fds+=$(qv_fbserver_sockets "${entry%%:*}")
    done
    break
  done
  for inode in $listening; do
    [[ "$fds" == *" $inode "* ]] && return 0
  done
  for inode in $held; do
    [[ "$fds" == *" $inode "* ]] || return 2
  done
  return 1
}

# Succeeds while process $1 is the server this shell started and has not
# ended: an id is reused once its process is gone, so it must still have the
# parent and the start time recorded when the server started. (qv_run's
# guard, whose server has lost that parent, sets the parent to "any".)
qv_fbserver_running() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r -a fields <<<"${stat##*) }"
  [[ -n "$qv_fbserver_started" && "${fields[0]:-}" != Z && "${fields[19]:-}" == "$qv_fbserver_started" &&
     ( "$qv_fbserver_parent" == any || "${fields[1]:-}" == "$qv_fbserver_parent" ) ]]
}

# A port in 20000-31999 (below the usual ephemeral range) that nothing
# listens on now.
qv_fbserver_free_port() {
  local port hex i
  for i in $(seq 50); do
    port=$((20000 + RANDOM % 12000))
    hex=$(printf '%04X' "$port")
    if ! cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
        awk -v port=":$hex" 'substr($2, length($2) - 4) == port && $4 == "0A" { f = 1 } END { exit !f }'; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

qv_fbserver_fail() {
  export QV_FB_UNAVAILABLE="$1"
  echo "fbserver: $1" >&2
  qv_fbserver_stop
  return 1
}

# qv_fbserver_kill [SEEN]: stops the server's session: TERM to each of its
# processes, KILL to those left 10 s later by the clock, each by its process
# id. Those are the processes recorded once it listened (qv_fbserver_session),
# still known by their start time, and the session's processes now while the
# server's id still names it, or when SEEN says it did a moment ago (the
# start's last look): a session's id is not given to another process while
# any process of the session lives.
qv_fbserver_kill() {
  local pid="$qv_fbserver_pid" seen="${1:-}" since entry recorded=()
  qv_fbserver_pid=""
  [[ -n "$pid" ]] || { qv_fbserver_started="" qv_fbserver_session=""; return 0; }
  read -r -a recorded <<<"$qv_fbserver_session"
  qv_fbserver_member_ids=()
  # (A server that ended before its start time was read leaves none to
  # compare with.)
  if [[ -n "$seen" ]] || qv_fbserver_running "$pid"; then
    qv_fbserver_members "$pid" "${qv_fbserver_started:-0}"
  else
    # Not ours to wait for either: the id may name another child now.
    seen=none
  fi
  for entry in "${recorded[@]}"; do
    [[ " ${qv_fbserver_member_ids[*]} " == *" $entry "* ]] || qv_fbserver_member_ids+=("$entry")
  done
  if qv_fbserver_signal TERM; then
    qv_now
    since=$qv_now_ms
    while qv_fbserver_signal ""; do
      qv_now
      ((qv_now_ms - since >= 10000)) && qv_fbserver_signal KILL
      sleep 0.1
    done
  fi
  [[ "$seen" == none ]] || wait "$pid" 2>/dev/null
  qv_fbserver_started="" qv_fbserver_session=""
  return 0
}

qv_fbserver_stop() {
  qv_fbserver_kill
  if [[ -n "$qv_fbserver_folder" ]]; then
    rm -rf "$qv_fbserver_folder"
    qv_fbserver_folder=""
  fi
  return 0
}

# qv_fbserver_root INSTALL FOLDER: a Firebird root in FOLDER (existing) for
# the FIREBIRD variable, which moves only the configuration and messages:
# the installation's messages and plugins linked, read only;
# databases.conf our own. The character-set module is copied: loaded through
# a symbolic link it defines no character set beyond the built-in ones
# (WIN1252 "is not defined").
qv_fbserver_root() {
  local install="$1" folder="$2" entry name
  for entry in "$install"/*; do
    name=$(basename "$entry")
    case "$name" in
      *.conf) ;;
      intl) cp -rL "$entry" "$folder/intl" || return 1 ;;
      *) ln -s "$entry" "$folder/$name" || return 1 ;;
    esac
  done
  for name in plugins.conf fbtrace.conf; do
    if [[ -f "/etc/firebird/3.0/$name" ]]; then
      cp "/etc/firebird/3.0/$name" "$folder/$name" || return 1
    elif [[ -f "$install/$name" ]]; then
      cp -L "$install/$name" "$folder/$name" || return 1
    fi
  done
  printf 'security.db = %s/security.fdb\n' "$folder" >"$folder/databases.conf"
}

# qv_fbclient_root FOLDER: the root the tests run with (export FIREBIRD=FOLDER
# afterwards). The machine's configuration without the Loopback provider:
# with it, every embedded connection that fails is tried again through
# localhost:3050, which logs in to the machine's own server (and writes its
# security database) when one runs. Its security database is a file of FOLDER
# that nothing creates. FOLDER is made here; the caller removes it.
qv_fbclient_root() {
  local folder="$1" install
  install=$(qv_fbserver_install) || return 1
  [[ "$folder" == /* && "$folder" != *[\'\"\\\$[:space:]]* ]] || return 1
  mkdir -p -m 700 "$folder" && qv_fbserver_root "$install" "$folder" || return 1
  {
    if [[ -f /etc/firebird/3.0/firebird.conf ]]; then
      grep -v -E '^[[:space:]]*(Providers|SecurityDatabase)[[:space:]]*=' /etc/firebird/3.0/firebird.conf
    fi
    echo "Providers = Remote,Engine12"
    echo "SecurityDatabase = $folder/security.fdb"
  } >"$folder/firebird.conf"
}

# qv_fbserver_start FOLDER: FOLDER is new or empty (made here when missing)
# and removed by qv_fbserver_stop. Call it from the shell that will stop the
# server (not from a $(...) subshell): the server dies with that shell.
qv_fbserver_start() {
  local folder="$1" install password port attempt stat fields
  unset QV_FB_HOST QV_FB_USER QV_FB_PASSWORD QV_FB_DIR QV_FB_UNAVAILABLE
  qv_fbserver_folder="$folder"
  # The folder's name goes into SQL and the configuration (where $(...)
  # is a macro) as it stands.
  [[ "$folder" == /* && "$folder" != *[\'\"\\\$[:space:]]* ]] ||
    { qv_fbserver_fail "unusable folder name for the server: $folder"; return 1; }
  [[ -x "$QV_FB_SERVER" ]] || { qv_fbserver_fail "no Firebird server program at $QV_FB_SERVER"; return 1; }
  command -v isql-fb >/dev/null || { qv_fbserver_fail "isql-fb (firebird3.0-utils) is missing"; return 1; }
  install=$(qv_fbserver_install) || { qv_fbserver_fail "no Firebird 3.0 installation (firebird.msg) found"; return 1; }
  [[ -d "$folder" ]] || mkdir -m 700 "$folder" || { qv_fbserver_fail "cannot create $folder"; return 1; }
  mkdir "$folder/lock" "$folder/tmp" "$folder/db" || { qv_fbserver_fail "cannot fill $folder"; return 1; }

  qv_fbserver_root "$install" "$folder" || { qv_fbserver_fail "cannot fill $folder from $install"; return 1; }

  # The security database, made embedded under the private root.
  password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  qv_fbserver_conf "$folder" 0
  if ! (
    export FIREBIRD="$folder" FIREBIRD_LOCK="$folder/lock" FIREBIRD_TMP="$folder/tmp"
    unset ISC_USER ISC_PASSWORD
    printf "create database '%s/security.fdb';\n" "$folder" | isql-fb -q -user SYSDBA -b &&
      isql-fb -q -user SYSDBA -b "$folder/security.fdb" <<SQL
create user QV_TEST password '$password' using plugin Srp;
grant create database to user QV_TEST;
commit;
SQL
  ) >"$folder/setup.log" 2>&1; then
    local log
    log=$(tr '\n' ' ' <"$folder/setup.log")
    qv_fbserver_fail "cannot create the private security database: ${log//$password/...}"
    return 1
  fi

  # A port taken between choosing and binding makes the server wait for it
  # rather than exit: another process's socket on the port means trying
  # another port, and so does a server that has ended (as one does at once
  # when it cannot start), up to five attempts. A server that lives gets the
  # time it needs to listen, however slow the machine (a real one listens
  # within a second or two; after 5 s it is looked at once a second): the
  # wait is reported after 5 s and every minute after, and 300 s after the
  # first attempt began, far beyond any machine's slowness, the start is
  # given up. Every time here is read from the clock.
  #
  # In a session of its own (setsid execs in place: the id stays), the
  # server is out of reach of a terminal's Ctrl-C and serves the tests until
  # they have ended.
  local began="" elapsed report=5000 outcome="" monitor=""
  for attempt in 1 2 3 4 5; do
    port=$(qv_fbserver_free_port) || { qv_fbserver_fail "no free port found"; return 1; }
    qv_fbserver_conf "$folder" "$port"
    # With job control the job would lead a group of its own, and setsid
    # would fork and return at once.
    [[ $- == *m* ]] && { monitor=1; set +m; }
    FIREBIRD="$folder" FIREBIRD_LOCK="$folder/lock" FIREBIRD_TMP="$folder/tmp" \
      setsid setpriv --pdeathsig TERM -- "$QV_FB_SERVER" >>"$folder/server.log" 2>&1 </dev/null &
    qv_fbserver_pid=$!
    [[ -n "$monitor" ]] && set -m
    qv_fbserver_parent=$BASHPID
    qv_fbserver_started=""
    if { read -r stat <"/proc/$qv_fbserver_pid/stat"; } 2>/dev/null; then
      read -r -a fields <<<"${stat##*) }"
      qv_fbserver_started="${fields[19]:-}"
    fi
    qv_now
    [[ -n "$began" ]] || began=$qv_now_ms
    elapsed=$((qv_now_ms - began))
    outcome="process $qv_fbserver_pid ended"
    while qv_fbserver_running "$qv_fbserver_pid"; do
      qv_fbserver_port "$qv_fbserver_pid" "$port"
      case $? in
        0)
          # Its processes now, stopped with it should it leave some.
          qv_fbserver_members "$qv_fbserver_pid" "$qv_fbserver_started"
          qv_fbserver_session="${qv_fbserver_member_ids[*]}"
          export QV_FB_HOST="127.0.0.1/$port" QV_FB_USER=QV_TEST QV_FB_PASSWORD="$password"
          export QV_FB_DIR="$folder/db"
          return 0 ;;
        2) outcome="port $port was taken by another process"; break ;;
      esac
      qv_now
      elapsed=$((qv_now_ms - began))
      if ((elapsed >= 300000)); then
        outcome="process $qv_fbserver_pid did not listen on 127.0.0.1:$port, 300 s after the start began"
        echo "fbserver: $outcome: giving it up" >&2
        break
      fi
      if ((elapsed >= report)); then
        echo "fbserver: waiting $((elapsed / 1000)) s so far for the private Firebird server" \
          "(process $qv_fbserver_pid, $QV_FB_SERVER) to listen on 127.0.0.1:$port; the start is given up at 300 s" >&2
        report=$((report + 60000))
      fi
      if ((elapsed < 5000)); then
        sleep 0.1
      else
        sleep 1
      fi
    done
    # Seen a moment ago: its session is still its own.
    qv_fbserver_kill seen
    ((elapsed >= 300000)) && break
  done
  qv_fbserver_fail "the private Firebird server did not start listening (last: $outcome): $(tail -c 500 "$folder/server.log" 2>/dev/null | tr '\n' ' ')"
}

# qv_fbserver_conf FOLDER PORT: the private firebird.conf.
qv_fbserver_conf() {
  cat >"$1/firebird.conf" <<CONF
RemoteServicePort = $2
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $1/security.fdb
UdfAccess = None
CONF
}

# qv_run COMMAND [ARG...]: runs COMMAND in a session of its own and returns
# its status. Its processes (a test runner's tests too) can then be told from
# everything else by their group, whose id is that of COMMAND's parent, the
# guard (qv_run_guard), which leads the session and keeps the id taken while
# it lives. INT and QUIT, which a shell's asynchronous command ignores, are
# handled as usual.
qv_run() {
  local monitor="" status shell=$BASHPID
  # With job control the job would lead a group of its own, and setsid
  # would fork and return at once.
  [[ $- == *m* ]] && { monitor=1; set +m; }
  # A signal before the guard's id is known is acted on once it is.
  qv_run_launching=1
  setsid setpriv --pdeathsig TERM -- bash -c '. "$1"; shift; qv_run_guard "$@"' qv_run_guard \
    "$qv_fbserver_script" "$shell" "$qv_run_folder" "$qv_fbserver_pid" "$qv_fbserver_started" \
    "$qv_fbserver_session" "$@" 0<&0 &
  qv_run_pid=$!
  qv_run_launching=""
  [[ -n "$monitor" ]] && set -m
  [[ -n "$qv_run_pending" ]] && qv_run_interrupted "$qv_run_pending"
  wait "$qv_run_pid"
  status=$?
  qv_run_pid=""
  return $status
}

# qv_run_members GROUP: qv_run_member_ids, the processes of GROUP that have
# not ended, this one aside.
qv_run_members() {
  local file stat fields
  qv_run_member_ids=()
  for file in /proc/[0-9]*/stat; do
    { read -r stat <"$file"; } 2>/dev/null || continue
    # Split by the shell itself: fields of numbers and a state letter.
    fields=(${stat##*) })
    [[ "${fields[2]:-}" == "$1" && "${fields[0]:-}" != Z ]] || continue
    file=${file#/proc/}
    [[ "${file%/stat}" == "$BASHPID" ]] || qv_run_member_ids+=("${file%/stat}")
  done
}

# qv_run_guard PARENT FOLDER SERVER STARTED SESSION COMMAND [ARG...]: the
# process that qv_run starts in shell PARENT, with TERM as its parent-death
# signal. It leads COMMAND's session, runs COMMAND and ends with its status.
# - A TERM while PARENT lives is qv_run_interrupted's, sent to the whole
#   group: the guard ends only after every other process of the group.
# - A TERM after PARENT has gone (killed with KILL, as a CI time-out or
#   `kill -9` does) means nobody else will clean up: the guard sends TERM to
#   the group (KILL to what is left 10 s later by the clock), waits until the
#   group has ended, stops the server SERVER (started at STARTED) and the
#   processes SESSION of its session (qv_fbserver_session) as
#   qv_fbserver_kill does (the server's own process had TERM from its
#   parent-death signal; a child of it did not), and removes FOLDER.
qv_run_guard() {
  local parent="$1" folder="$2" server="$3" started="$4" session="$5" command status=0 signalled="" stopping=""
  local stat fields since
  shift 5
  trap 'signalled=1' TERM
  # PARENT has gone: this process has another parent now.
  qv_run_orphaned() {
    { read -r stat <"/proc/$BASHPID/stat"; } 2>/dev/null || return 1
    fields=(${stat##*) })
    [[ "${fields[1]}" != "$parent" ]]
  }
  # PARENT may have gone before the parent-death signal was set, or told
  # this process to stop before COMMAND started.
  if ! qv_run_orphaned && [[ -z "$signalled" ]]; then
    env --default-signal=INT,QUIT "$@" 0<&0 &
    command=$!
    # A TERM while COMMAND was being started may have come before it.
    [[ -n "$signalled" ]] && kill -TERM "$command" 2>/dev/null
    wait "$command"
    status=$?
    # Until the group is empty but for this process once COMMAND has had
    # qv_run_interrupted's TERM; COMMAND's status then no longer counts.
    while ! qv_run_orphaned; do
      [[ -n "$signalled" ]] && stopping=1
      [[ -n "$stopping" ]] || exit "$status"
      signalled=""
      wait "$command" 2>/dev/null
      qv_run_members "$BASHPID"
      ((${#qv_run_member_ids[@]})) || exit "$status"
      sleep 0.1
    done
  fi
  qv_run_orphaned || exit 143
  trap '' TERM
  kill -TERM -- "-$BASHPID" 2>/dev/null
  qv_now
  since=$qv_now_ms
  for (( ; ; )); do
    qv_run_members "$BASHPID"
    ((${#qv_run_member_ids[@]})) || break
    # The group is ours while this process is in it: its members are too.
    qv_now
    ((qv_now_ms - since >= 10000)) && kill -KILL "${qv_run_member_ids[@]}" 2>/dev/null
    sleep 0.1
  done
  if [[ -n "$server" && -n "$started" ]]; then
    qv_fbserver_pid=$server qv_fbserver_started=$started qv_fbserver_session=$session qv_fbserver_parent=any
    qv_fbserver_kill
  fi
  [[ -n "$folder" ]] && rm -rf "$folder"
  exit "$status"
}

# qv_run_interrupted STATUS: the traps' action. Passes the signal on as TERM
# (the one every process of the group ends on) to the group of the running
# qv_run COMMAND, waits until every process of it has ended, so that nothing is
# removed from under them, and exits with STATUS. A second signal while
# waiting sends KILL; once the group has gone, its id (which another process
# may then take) is forgotten, and a further signal lets the clean-up go on.
qv_run_interrupted() {
  local pid="$qv_run_pid"
  if [[ -n "$qv_run_launching" ]]; then
    qv_run_pending=$1
    return
  fi
  if [[ -n "$qv_run_stopping" ]]; then
    [[ -n "$pid" ]] && kill -KILL -- "-$pid" 2>/dev/null
    return
  fi
  if [[ -n "$pid" ]]; then
    qv_run_stopping=1
    # Before the guard has made its session the group does not exist yet.
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    while kill -0 -- "-$pid" 2>/dev/null; do
      sleep 0.1
    done
    qv_run_pid=""
  fi
  exit "$1"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -uo pipefail
  if [[ "${1:-}" != run || $# -lt 2 ]]; then
    echo "usage: fbserver.sh run COMMAND [ARG...]" >&2
    exit 2
  fi
  shift
  work=$(mktemp -d "${TMPDIR:-/tmp}/qv-fbserver-XXXXXX") || exit 1
  trap 'qv_fbserver_stop; rm -rf "$work"' EXIT
  trap 'qv_run_interrupted 130' INT
  trap 'qv_run_interrupted 143' TERM
  trap 'qv_run_interrupted 129' HUP
  qv_fbserver_start "$work/server" ||
    echo "fbserver: remote-path tests will skip (or fail under CI=true)" >&2
  if qv_fbclient_root "$work/client"; then
    export FIREBIRD="$work/client"
  else
    echo "fbserver: no client configuration without the Loopback provider; COMMAND uses the machine's" >&2
  fi
  qv_run_folder="$work"
  qv_run "$@"
  exit $?
fi
