/*
  Structure version 8: output month of a commenced work, to list it on the commencement notice
  of a later month than the month it starts in.
*/

ALTER TABLE T_KOUJI ADD P_BEGIN DATE;

UPDATE M_RESOURCE SET DATA = '8' WHERE ID = 'VERSION';

COMMIT;
