 IF NOT object_id('tempdb..#Tovrask') IS NULL DROP TABLE #Tovrask 
 SELECT  Row_Number() OVER ( ORDER BY SeletedNO ) AS ItemNO, *
 into #tovrask 
 FROM  dbo.f
 ('a,','2024-03-05 00:00:00')
