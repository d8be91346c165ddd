-- The audit trail: one row per settle, void and restore pass and per login, lock, unlock,
-- logout and password stored by the host, failures and partial passes included.
--
-- Runs on SQL Server 2012 or later and on the embedded engine. The table is created only where
-- it is missing, so this script also adds it to a database built before it existed, keeping its
-- rows.

IF OBJECT_ID('dbo.tbl_audit') IS NULL
BEGIN
    CREATE TABLE dbo.tbl_audit (
        audit_id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        audit_time datetime NOT NULL,              -- local time at the terminal
        audit_action varchar(20) NOT NULL,         -- settle, void, restore, login, login_failed, lock, unlock, logout,
                                                   -- password_set, password_change
        audit_outcome varchar(10) NOT NULL,        -- done, partial (some tickets skipped), failed
        sysuser_id int NULL,                       -- the operator; NULL when a login named none
        sysuser_name nvarchar(50) NOT NULL,        -- the operator's name, or the login typed
        terminal_id int NOT NULL,
        terminal_no nvarchar(50) NOT NULL,
        listed_count int NOT NULL,                 -- tickets the pass was to change
        ticket_count int NOT NULL,                 -- tickets it changed
        skipped_count int NOT NULL,                -- tickets it left as they were, with the reason
        amount money NULL,                         -- total of the tickets changed (settle: net income)
        cash_amount money NULL,                    -- settle: the part paid in cash (现金)
        settlement_id int NULL,                    -- settle: the record it wrote
        audit_detail nvarchar(max) NOT NULL        -- the failure, and the tickets skipped and why
    )
    CREATE INDEX IX_audit_time ON dbo.tbl_audit (audit_time)
END
GO
