update t set price=price-35.5, n = case when flag=1 then 0 when flag=0 then 1 end where name='x' delete from t where id in (select id from v)
GO
insert into t (name, price) values (dbo.g(), 1.5), (N'y', -2)
GO
create table #x (a int identity(1,1) primary key, b varchar(10) default 'z', c money default 0)