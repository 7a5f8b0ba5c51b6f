# A throwaway PostgreSQL server for the results-database tests: a fresh
# cluster in a temporary folder, owned by an unprivileged user (the server
# refuses to run as root), listening on a Unix socket in that folder only.
# Exports QUIRE_TEST_POSTGRES, the URI the tests publish to; its stop command
# goes to ci_cleanup. A server already named by QUIRE_TEST_POSTGRES is used
# as it is.
if [ -n "${QUIRE_TEST_POSTGRES:-}" ]; then
  echo "postgres: using $QUIRE_TEST_POSTGRES"
  return 0
fi
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ]; then
  echo "postgres: no server installed (scripts/packages/ci-postgres.txt)" >&2
  return 1
fi
pg_dir=$(mktemp -d /tmp/quire-pg.XXXXXX)
pg_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$pg_dir"
  pg_as=(runuser -u nobody --)
fi
ci_cleanup+=("${pg_as[*]} $pg_bin/pg_ctl -D $pg_dir/data -m immediate stop >/dev/null 2>&1; rm -rf $pg_dir")
"${pg_as[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U quire --auth=trust -E UTF8 --no-locale \
  --no-sync >"$pg_dir/initdb.log" 2>&1 || { cat "$pg_dir/initdb.log" >&2; return 1; }
"${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
  -o "-k $pg_dir -c listen_addresses= -c fsync=off -c full_page_writes=off" start >/dev/null ||
  { cat "$pg_dir/server.log" >&2; return 1; }
"$pg_bin/createdb" -h "$pg_dir" -U quire quire_test
export QUIRE_TEST_POSTGRES="postgresql://quire@/quire_test?host=$pg_dir"
echo "postgres: $QUIRE_TEST_POSTGRES"
