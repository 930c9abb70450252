#!/usr/bin/env bash
# Checks the delivered database scripts with isql:
#   - create_DB.sql and the chain mig0to1.sql .. mig9to10.sql, each run on an empty database,
#     give the same tables, columns, keys, indexes, generators and master rows;
#   - every migration step records the version it reaches;
#   - the chain keeps the rows of a database that already holds works;
#   - insert_sample.sql runs on both and its works follow the amount and wage rules;
#   - KOUJI_NAME takes 50 full-width characters and refuses 51.
# Scripts are converted to CP932 first, as the program's runner sends them.
#   tools/check_sql_chain.sh [sql-folder]       run the checks (exit status 0 when all pass)
#   tools/check_sql_chain.sh --queries          print the comparison queries
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ISQL=${ISQL:-isql-fb}
FB_USER=SYSDBA
FB_PASSWORD=masterkey

# Comparison queries: each one's output must be identical on both databases. Every query is
# self-contained, ends with ";" and is fully ordered, so it can be run through any client.
comparison_queries() {
  cat <<'SQL'
-- tables
select trim(RDB$RELATION_NAME) as TABLE_NAME, coalesce(RDB$RELATION_TYPE, 0) as TABLE_TYPE
  from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1;
-- columns with their types, nullability and position
select trim(RF.RDB$RELATION_NAME) as TABLE_NAME, trim(RF.RDB$FIELD_NAME) as COLUMN_NAME,
  RF.RDB$FIELD_POSITION as POS, F.RDB$FIELD_TYPE as FTYPE, coalesce(F.RDB$FIELD_SUB_TYPE, 0) as SUBTYPE,
  F.RDB$FIELD_LENGTH as FLEN, coalesce(F.RDB$FIELD_PRECISION, 0) as FPREC, coalesce(F.RDB$FIELD_SCALE, 0) as FSCALE,
  coalesce(F.RDB$CHARACTER_LENGTH, 0) as CHARLEN, coalesce(F.RDB$CHARACTER_SET_ID, 0) as CSET,
  coalesce(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) as COLL,
  coalesce(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) as NOTNULL,
  case when RF.RDB$DEFAULT_SOURCE is null and F.RDB$DEFAULT_SOURCE is null then 0 else 1 end as HASDEFAULT
  from RDB$RELATION_FIELDS RF
  join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
  join RDB$RELATIONS R on R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
  where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2;
-- key, unique, foreign key and check constraints (not-null ones are in the column list)
select trim(RDB$CONSTRAINT_NAME) as CONSTRAINT_NAME, trim(RDB$RELATION_NAME) as TABLE_NAME,
  trim(RDB$CONSTRAINT_TYPE) as CTYPE, trim(RDB$INDEX_NAME) as INDEX_NAME
  from RDB$RELATION_CONSTRAINTS
  where RDB$CONSTRAINT_TYPE <> 'NOT NULL' and RDB$RELATION_NAME not starting with 'RDB$'
    and RDB$RELATION_NAME not starting with 'MON$' and RDB$RELATION_NAME not starting with 'SEC$'
  order by 1;
-- indexes and their segments
select trim(I.RDB$INDEX_NAME) as INDEX_NAME, trim(I.RDB$RELATION_NAME) as TABLE_NAME,
  coalesce(I.RDB$UNIQUE_FLAG, 0) as UNIQ, coalesce(I.RDB$INDEX_TYPE, 0) as DESCENDING,
  S.RDB$FIELD_POSITION as SEG, trim(S.RDB$FIELD_NAME) as COLUMN_NAME
  from RDB$INDICES I join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = I.RDB$INDEX_NAME
  where coalesce(I.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 5;
-- generators
select trim(RDB$GENERATOR_NAME) as GENERATOR_NAME, RDB$INITIAL_VALUE as INITIAL_VALUE,
  RDB$GENERATOR_INCREMENT as INCREMENT
  from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1;
select gen_id(COMP_ID_GEN, 0) as COMP_ID_GEN, gen_id(ROU_ID_GEN, 0) as ROU_ID_GEN,
  gen_id(KOUJI_ID_GEN, 0) as KOUJI_ID_GEN from RDB$DATABASE;
-- procedures and triggers (none expected)
select count(*) as PROCEDURES from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0;
select count(*) as TRIGGERS from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0;
-- master and setting rows
select * from M_RESOURCE order by ID;
select * from M_INDUSTRY order by INDUST_ID;
select * from M_KAITEIDATE order by KAITEI_ID;
select * from M_RITSUHISTORY order by KAITEI_ID, INDUST_ID;
select * from M_KAITEIINFO order by KAITEI_ID;
select count(*) as USERS from M_USER;
select count(*) as COMPANIES from M_COMPANY;
select count(*) as NUMBERS from M_ROUHO;
select count(*) as WORKS from T_KOUJI;
SQL
}

# Sample data rules: each query returns the number of offending rows.
sample_queries() {
  cat <<'SQL'
select 'companies' as RULE, case when count(*) between 3 and 4 then 0 else 1 end as BAD from M_COMPANY;
select 'four numbers per company' as RULE, count(*) as BAD from M_COMPANY C
  where (select count(*) from M_ROUHO R where R.COMP_ID = C.COMP_ID) <> 4
     or (select count(distinct R.ROU_ORDER) from M_ROUHO R
         where R.COMP_ID = C.COMP_ID and R.ROU_ORDER between 1 and 4) <> 4;
select 'number texts' as RULE, count(*) as BAD from M_ROUHO
  where not ((char_length(ROU_KIKANNUM) = 11 and char_length(ROU_EDANUM) = 3)
             or (ROU_KIKANNUM = '' and ROU_EDANUM = ''));
select 'merit settings' as RULE, case when count(*) > 0 then 0 else 1 end as BAD from M_ROUHO
  where MERIT_USE = 'T' and MERIT_RATE <> 0;
select 'contract amount' as RULE, count(*) as BAD from T_KOUJI
  where MIKANRYOU = 'F' and UKEOI <> UKEOI_GAKU + UKEOI_INC - UKEOI_DEC;
select 'period of the start date' as RULE, count(*) as BAD from T_KOUJI K
  where K.MIKANRYOU = 'F' and K.KAITEI_ID is distinct from (select D.KAITEI_ID from M_KAITEIDATE D
    where D.KAITEI_BEGIN <= K."BEGIN" and K."BEGIN" <= D.KAITEI_END);
select 'ratio of the period' as RULE, count(*) as BAD from T_KOUJI K
  where K.MIKANRYOU = 'F' and K.ROUMURITSU <> 0 and K.ROUMURITSU is distinct from (select H.ROUMUHIRITSU
    from M_RITSUHISTORY H where H.KAITEI_ID = K.KAITEI_ID and H.INDUST_ID = K.INDUST_ID);
select 'wage total' as RULE, count(*) as BAD from T_KOUJI
  where MIKANRYOU = 'F' and ROUMURITSU > 0
    and CHINGIN <> cast(floor(ROUMURITSU * 0.01 * UKEOI + 0.00001) as integer);
select 'one wage-based work' as RULE, case when count(*) >= 1 then 0 else 1 end as BAD from T_KOUJI
  where MIKANRYOU = 'F' and ROUMURITSU = 0 and CHINGIN > 0;
select 'combined small works' as RULE, case when count(*) >= 3 then 0 else 1 end as BAD from T_KOUJI
  where MIKANRYOU = 'F' and MATOME = 'T' and UKEOI < 5000000;
select 'completed work columns' as RULE, count(*) as BAD from T_KOUJI
  where MIKANRYOU = 'F' and (INDUST_ID is null or KOUJI_NAME is null or "BEGIN" is null or "END" is null
    or "END" < "BEGIN" or UKEOI is null or CHINGIN is null or MATOME is null);
select 'fiscal years 2017-2025' as RULE, count(*) as BAD from T_KOUJI
  where MIKANRYOU = 'F' and ("END" < '2017-04-01' or "END" > '2026-03-31');
select 'fiscal years covered' as RULE, 9 - count(distinct extract(year from dateadd(-3 month to "END"))) as BAD
  from T_KOUJI where MIKANRYOU = 'F';
select 'periods covered' as RULE, case when count(distinct KAITEI_ID) >= 4 then 0 else 1 end as BAD
  from T_KOUJI where MIKANRYOU = 'F';
select 'commenced work columns' as RULE, count(*) as BAD from T_KOUJI
  where MIKANRYOU = 'T' and (S_JIGYOU_BANGOU is null or S_KOUJI_NAME is null or S_BEGIN is null
    or S_END is null or S_UKEOI_GAKU is null or INDUST_ID is not null or UKEOI is not null);
select 'commenced works with output month' as RULE, case when count(*) >= 1 then 0 else 1 end as BAD
  from T_KOUJI where MIKANRYOU = 'T' and P_BEGIN is not null;
select 'works under a number' as RULE, count(*) as BAD from T_KOUJI K
  where not exists (select 1 from M_ROUHO R where R.ROU_ID = K.ROU_ID and R.ROU_KIKANNUM <> '');
select 'generators at the last keys' as RULE,
  case when gen_id(COMP_ID_GEN, 0) = (select max(COMP_ID) from M_COMPANY)
        and gen_id(ROU_ID_GEN, 0) = (select max(ROU_ID) from M_ROUHO)
        and gen_id(KOUJI_ID_GEN, 0) = (select max(KOUJI_ID) from T_KOUJI) then 0 else 1 end as BAD
  from RDB$DATABASE;
SQL
}

if [[ ${1:-} == --queries ]]; then
  echo "-- comparison (same output on both databases)"
  comparison_queries
  echo "-- sample data rules (BAD must be 0)"
  sample_queries
  exit 0
fi

sqldir=${1:-$here/sql}
work=$(mktemp -d)
if [[ -n ${KEEP_WORK:-} ]]; then
  echo "work folder: $work"   # KEEP_WORK=1 keeps the databases and outputs for a look
else
  trap 'rm -rf "$work"' EXIT
fi
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# isql on one database; the script comes from standard input, already in CP932.
isql_on() {
  "$ISQL" -b -q -m -user "$FB_USER" -password "$FB_PASSWORD" "$1" -i /dev/stdin
}

new_db() {
  printf "CREATE DATABASE '%s' USER '%s' PASSWORD '%s' PAGE_SIZE 4096 DEFAULT CHARACTER SET NONE;\nCOMMIT;\n" \
    "$1" "$FB_USER" "$FB_PASSWORD" | "$ISQL" -b -q -m -i /dev/stdin
}

# Runs one delivered script: UTF-8 -> CP932, DDL committed as it runs.
run_script() {
  local db=$1 file=$2
  { echo "SET AUTODDL ON;"; iconv -f UTF-8 -t CP932 "$file"; } | isql_on "$db" > "$work/out.txt" 2>&1 || {
    iconv -f CP932 -t UTF-8 -c < "$work/out.txt"
    return 1
  }
}

# Output of SQL given on standard input, back in UTF-8.
query() {
  { echo "SET LIST OFF; SET COUNT OFF;"; cat; echo "ROLLBACK;"; } | isql_on "$1" 2>&1 | iconv -f CP932 -t UTF-8 -c
}

version_of() {
  echo "SET HEADING OFF; select trim(DATA) from M_RESOURCE where ID = 'VERSION';" | query "$1" | tr -d '[:space:]'
}

for f in create_DB.sql insert_sample.sql $(for n in $(seq 0 9); do echo "mig${n}to$((n + 1)).sql"; done); do
  [[ -f $sqldir/$f ]] || { echo "missing $sqldir/$f"; exit 2; }
  if grep -qiE '^[[:space:]]*(CREATE[[:space:]]+DATABASE|CONNECT|SET[[:space:]]+(NAMES|SQL|TERM|AUTODDL)|SHOW|INPUT)\b' "$sqldir/$f"; then
    fail "$f uses a statement the program's runner does not take"
  fi
done

# 1. create_DB.sql on an empty database.
created=$work/created.fdb
new_db "$created"
run_script "$created" "$sqldir/create_DB.sql" || fail "create_DB.sql"
[[ $(version_of "$created") == 10 ]] || fail "create_DB.sql records version $(version_of "$created")"

# 2. The chain on an empty database, checking the version after every step.
chained=$work/chained.fdb
new_db "$chained"
for n in $(seq 0 9); do
  run_script "$chained" "$sqldir/mig${n}to$((n + 1)).sql" || fail "mig${n}to$((n + 1)).sql"
  v=$(version_of "$chained")
  [[ $v == $((n + 1)) ]] || fail "mig${n}to$((n + 1)).sql records version '$v'"
done

comparison_queries | query "$created" > "$work/created.txt"
comparison_queries | query "$chained" > "$work/chained.txt"
if ! diff -u "$work/created.txt" "$work/chained.txt" > "$work/diff.txt"; then
  fail "create_DB.sql and the migration chain differ:"
  cat "$work/diff.txt"
fi
grep -q "Statement failed\|SQLSTATE" "$work/created.txt" && { fail "comparison query failed"; cat "$work/created.txt"; }

# 3. The chain keeps the rows of a database in use: a company and a work entered at version 1.
used=$work/used.fdb
new_db "$used"
run_script "$used" "$sqldir/mig0to1.sql" || fail "mig0to1.sql (database in use)"
cat > "$work/v1rows.sql" <<'SQL'
insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (gen_id(COMP_ID_GEN, 1), 7, '旧データ建設');
insert into M_ROUHO values (gen_id(ROU_ID_GEN, 1), 1, 1, '13101000001', '000');
insert into T_KOUJI values (gen_id(KOUJI_ID_GEN, 1), 1, 5, '旧工事', '東京都', '2010-05-06', '2010-11-30',
  1000000, 0, 0, 1000000, 21, 210000, 2009);
commit;
SQL
run_script "$used" "$work/v1rows.sql" || fail "rows at version 1"
for n in $(seq 1 9); do
  run_script "$used" "$sqldir/mig${n}to$((n + 1)).sql" || fail "mig${n}to$((n + 1)).sql (database in use)"
done
kept=$(query "$used" <<'SQL' | tr -s ' \n' ' '
SET HEADING OFF;
select R.MERIT_USE, R.MERIT_RATE, K.MIKANRYOU, K.MATOME, K.KOUJI_NAME, K.UKEOI, K.KAITEI_ID, gen_id(KOUJI_ID_GEN, 0)
  from T_KOUJI K join M_ROUHO R on R.ROU_ID = K.ROU_ID;
SQL
)
[[ $kept == " F 0.000000000000000 F F 旧工事 1000000 2009 1 " ]] || fail "rows of version 1 after the chain: '$kept'"

# 4. Sample data on both databases: same rows, and the rules hold.
for db in "$created" "$chained"; do
  run_script "$db" "$sqldir/insert_sample.sql" || fail "insert_sample.sql on $(basename "$db")"
done
dump_sample() {
  query "$1" <<'SQL'
select * from M_COMPANY order by COMP_ID;
select * from M_ROUHO order by ROU_ID;
select * from T_KOUJI order by KOUJI_ID;
SQL
}
dump_sample "$created" > "$work/sample1.txt"
dump_sample "$chained" > "$work/sample2.txt"
diff -q "$work/sample1.txt" "$work/sample2.txt" > /dev/null || fail "sample rows differ between the two databases"
sample_queries | { echo "SET HEADING OFF;"; cat; } | query "$created" > "$work/rules.txt"
while read -r line; do
  [[ -z $line ]] && continue
  bad=${line##* }
  [[ $bad =~ ^-?[0-9]+$ ]] || { fail "sample rule output: $line"; continue; }
  [[ $bad == 0 ]] || fail "sample rule broken: $line"
done < "$work/rules.txt"

# 5. KOUJI_NAME counts bytes: 50 full-width characters fit, 51 do not.
name_test() {
  local name
  name=$(printf 'あ%.0s' $(seq 1 "$1"))
  { echo "SET AUTODDL ON;"
    printf "insert into T_KOUJI (KOUJI_ID, KOUJI_NAME) values (-1, '%s');\n" "$name" | iconv -f UTF-8 -t CP932
    echo "SET HEADING OFF;"
    echo "select octet_length(KOUJI_NAME) from T_KOUJI where KOUJI_ID = -1;"
    echo "ROLLBACK;"; } | isql_on "$created" 2>&1
}
out50=$(name_test 50 || true)
[[ $(tr -d '[:space:]' <<< "$out50") == 100 ]] || fail "50 full-width characters do not fit KOUJI_NAME: $out50"
out51=$(name_test 51 || true)
grep -qi "string right truncation" <<< "$out51" || fail "51 full-width characters are not refused by KOUJI_NAME: $out51"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
