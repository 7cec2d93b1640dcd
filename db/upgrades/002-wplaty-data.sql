/* Version 1 to 2: the statistics sum the payments of a period. (The
   version table itself is made by the program before the first step.) */
create index IX_WPLATY_DATA on WPLATY (DATA);
