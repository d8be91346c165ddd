-- Upgrade step 6: the settlement record keeps the names of the scenic area and the terminal
-- (05-settlement.sql), so that a hand-over slip printed again later shows them as they were.

IF (SELECT schema_version FROM dbo.tbl_schemaversion) <> 5
    RAISERROR('Upgrade step 6 expects a database of schema version 5.', 16, 1)
GO

ALTER TABLE dbo.tbl_settlement ADD scenic_name nvarchar(50) NULL, terminal_name nvarchar(50) NULL
GO

UPDATE dbo.tbl_schemaversion SET schema_version = 6
GO
