-- Ticketing database: the schema version.
--
-- A database records the version of the scripts that built it. The number below
-- is always that of the last upgrade step in upgrade/; a database that holds a
-- lower one is brought up to date by the steps above its number (README.md).

IF OBJECT_ID('dbo.tbl_schemaversion') IS NOT NULL DROP TABLE dbo.tbl_schemaversion
GO

CREATE TABLE dbo.tbl_schemaversion (
    schema_version int NOT NULL
)
GO

INSERT INTO dbo.tbl_schemaversion (schema_version) VALUES (6)
GO
