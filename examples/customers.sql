create table CUSTOMERS (ID integer not null primary key, NAME varchar(40), CITY varchar(40), JOINED date);
