with a (x, y) as (select id, name from t where price > 1.5), b as (select x from a) select * from b join v on v.id = b.x order by 1
GO
SET SHOWPLAN_TEXT ON
GO 2
