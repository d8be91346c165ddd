-- Ticketing database: the host's users' permissions.
--
-- Each module of the ticket office declares permission lines (a code such as
-- '008/001/002', a caption, the module's name); the host stores them here and
-- grants codes to users. Codes are compared whole: holding '008' grants
-- nothing below it.
--
-- The host's permission query, one row per code the user holds:
--   select BasicPopedom_NO from tbl_sysuserpopedom where sysuser_id = <user id>

IF OBJECT_ID('dbo.tbl_hostsetting') IS NOT NULL DROP TABLE dbo.tbl_hostsetting
IF OBJECT_ID('dbo.tbl_sysuserpopedom') IS NOT NULL DROP TABLE dbo.tbl_sysuserpopedom
IF OBJECT_ID('dbo.tbl_basicpopedom') IS NOT NULL DROP TABLE dbo.tbl_basicpopedom
GO

-- Permission lines declared by the host's modules: code, caption, module name.
CREATE TABLE dbo.tbl_basicpopedom (
    BasicPopedom_NO varchar(50) NOT NULL PRIMARY KEY,
    BasicPopedom_Name nvarchar(50) NOT NULL,
    BasicPopedom_Module nvarchar(50) NOT NULL
)
GO

-- Codes each user holds.
CREATE TABLE dbo.tbl_sysuserpopedom (
    sysuser_id int NOT NULL,
    BasicPopedom_NO varchar(50) NOT NULL,
    PRIMARY KEY (sysuser_id, BasicPopedom_NO)
)
GO

-- Settings of the host kept with the data. 'demo_database' = '1' marks a database holding
-- the demo data, where operators without a password may still log in; 'scenic_name' is the
-- scenic area's name the host hands to the modules (shown on the hand-over slip).
CREATE TABLE dbo.tbl_hostsetting (
    setting_name varchar(50) NOT NULL PRIMARY KEY,
    setting_value nvarchar(200) NOT NULL
)
GO
