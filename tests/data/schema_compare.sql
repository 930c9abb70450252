-- Queries whose results must be the same on a database built by create_DB.sql
-- and on one brought up through the whole migration chain.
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
