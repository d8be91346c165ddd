-- Settlement records: one row per settle pass, its totals per payment type,
-- and the tickets it stamped.
--
-- Runs on SQL Server 2012 or later and on the embedded engine. The tables are
-- created only where they are missing, so this script also adds them to a
-- database built before they existed, keeping its records.
--
-- A record is written in the settle pass's own transaction: a record exists
-- exactly when its tickets were stamped with tbl_settlement.settlement_date.

-- One settle pass: who settled, the filter of the list settled, the totals of
-- what it stamped, and the cash counted (NULL when the cash was not counted).
IF OBJECT_ID('dbo.tbl_settlement') IS NULL
CREATE TABLE dbo.tbl_settlement (
    settlement_id int IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    settlement_date datetime NOT NULL,             -- the time stamped on the sales
    sysuser_id int NOT NULL,                       -- the operator
    sysuser_name nvarchar(50) NOT NULL,
    terminal_no nvarchar(50) NOT NULL,
    filter_sysusers nvarchar(max) NOT NULL,        -- seller names, each followed by ','; empty: all
    filter_paymenttypes nvarchar(max) NOT NULL,    -- payment type names, the same way
    filter_starttime datetime NOT NULL,
    filter_endtime datetime NOT NULL,
    net_income money NOT NULL,                     -- sales minus refunds stamped
    expected_cash money NOT NULL,                  -- the same, paid in cash (现金)
    counted_cash money NULL,
    cash_difference money NULL,                    -- counted minus expected: > 0 over, < 0 short
    settlement_note nvarchar(500) NULL,
    scenic_name nvarchar(50) NULL,                 -- the scenic area and terminal as the host named
    terminal_name nvarchar(50) NULL                -- them, for the hand-over slip
)
GO

-- Per payment type: the sales and refunds the pass stamped.
IF OBJECT_ID('dbo.tbl_settlementpayment') IS NULL
CREATE TABLE dbo.tbl_settlementpayment (
    settlement_id int NOT NULL,
    paymenttype_name nvarchar(50) NOT NULL,        -- empty for a sale of an unknown payment type
    sale_count int NOT NULL,
    sale_amount money NOT NULL,
    refund_count int NOT NULL,
    refund_amount money NOT NULL,
    PRIMARY KEY (settlement_id, paymenttype_name)
)
GO

-- The tickets the pass stamped.
IF OBJECT_ID('dbo.tbl_settlementticket') IS NULL
CREATE TABLE dbo.tbl_settlementticket (
    settlement_id int NOT NULL,
    saleinfo_ticketno varchar(30) NOT NULL,
    PRIMARY KEY (settlement_id, saleinfo_ticketno)
)
GO
