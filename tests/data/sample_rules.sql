-- Rules the sample office must keep; each query's BAD column must be 0.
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
