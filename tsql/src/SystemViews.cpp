#include "SystemViews.h"

#include "Text.h"

namespace tsql {

namespace {

SqlType name128() {
    SqlType t = SqlType::of(BaseType::NVarChar);
    t.length = 128;
    return t;
}

SqlType fixedChar(int length) {
    SqlType t = SqlType::of(BaseType::Char);
    t.length = length;
    return t;
}

// Every object with its id (the same OBJECT_ID() gives), its SQL Server type code and name.
std::string objects(bool withObjects) {
    std::string sql =
        "SELECT name AS name, 1000 + rowid AS object_id, CASE type WHEN 'view' THEN 'V ' ELSE 'U ' END AS "
        "type, "
        "CASE type WHEN 'view' THEN 'VIEW' ELSE 'USER_TABLE' END AS type_desc FROM sqlite_master WHERE type "
        "IN "
        "('table', 'view') AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE '!_!_tsql!_%' ESCAPE "
        "'!'";
    if (withObjects)
        sql += " UNION ALL SELECT name, 500000000 + rowid, CASE WHEN kind = 'view' THEN 'V ' WHEN "
               "upper(definition) "
               "LIKE '%RETURNS%TABLE%' THEN 'IF' ELSE 'FN' END, CASE WHEN kind = 'view' THEN 'VIEW' WHEN "
               "upper(definition) LIKE '%RETURNS%TABLE%' THEN 'SQL_INLINE_TABLE_VALUED_FUNCTION' ELSE "
               "'SQL_SCALAR_FUNCTION' END FROM __tsql_objects";
    return sql;
}

} // namespace

std::optional<SystemView> systemView(const std::string& schemaIn, const std::string& nameIn,
                                     bool withObjects) {
    const std::string schema = lowerAscii(schemaIn);
    const std::string name = lowerAscii(nameIn);
    const SqlType integer = SqlType::of(BaseType::Int);
    if (schema == "sys" && (name == "objects" || name == "tables" || name == "views")) {
        SystemView v;
        std::string filter;
        if (name == "tables")
            filter = " WHERE type = 'U '";
        else if (name == "views")
            filter = " WHERE type = 'V '";
        v.sql = "SELECT name, object_id, 1 AS schema_id, type, type_desc FROM (" + objects(withObjects) +
                ")" + filter;
        v.columns = {{"name", name128()},
                     {"object_id", integer},
                     {"schema_id", integer},
                     {"type", fixedChar(2)},
                     {"type_desc", SqlType::varchar(60)}};
        return v;
    }
    if (schema == "information_schema" && name == "tables") {
        SystemView v;
        v.sql = "SELECT 'main' AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, name AS TABLE_NAME, CASE type WHEN "
                "'V ' THEN "
                "'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE FROM (" +
                objects(withObjects) + ") WHERE type IN ('U ', 'V ')";
        v.columns = {{"TABLE_CATALOG", name128()},
                     {"TABLE_SCHEMA", name128()},
                     {"TABLE_NAME", name128()},
                     {"TABLE_TYPE", SqlType::varchar(10)}};
        return v;
    }
    if (schema == "information_schema" && name == "columns") {
        SystemView v;
        v.sql =
            "SELECT 'main' AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, m.name AS TABLE_NAME, p.name AS "
            "COLUMN_NAME, "
            "p.cid + 1 AS ORDINAL_POSITION, CASE WHEN p.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
            "CASE WHEN upper(p.type) = 'INTEGER' THEN 'int' ELSE lower(trim(substr(p.type, 1, instr(p.type "
            "|| "
            "'(', '(') - 1))) END AS DATA_TYPE FROM sqlite_master m, pragma_table_info(m.name) p WHERE "
            "m.type = "
            "'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND m.name NOT LIKE '!_!_tsql!_%' ESCAPE '!'";
        v.columns = {{"TABLE_CATALOG", name128()},  {"TABLE_SCHEMA", name128()},
                     {"TABLE_NAME", name128()},     {"COLUMN_NAME", name128()},
                     {"ORDINAL_POSITION", integer}, {"IS_NULLABLE", SqlType::varchar(3)},
                     {"DATA_TYPE", name128()}};
        return v;
    }
    if (schema == "information_schema" && name == "key_column_usage") {
        // The columns of each table's primary key, in key order.
        SystemView v;
        v.sql =
            "SELECT 'main' AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, 'PK_' || m.name AS "
            "CONSTRAINT_NAME, 'main' AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, m.name AS TABLE_NAME, p.name "
            "AS COLUMN_NAME, p.pk AS ORDINAL_POSITION FROM sqlite_master m, pragma_table_info(m.name) p "
            "WHERE m.type = 'table' AND p.pk > 0 AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND m.name NOT "
            "LIKE "
            "'!_!_tsql!_%' ESCAPE '!'";
        v.columns = {{"CONSTRAINT_CATALOG", name128()}, {"CONSTRAINT_SCHEMA", name128()},
                     {"CONSTRAINT_NAME", name128()},    {"TABLE_CATALOG", name128()},
                     {"TABLE_SCHEMA", name128()},       {"TABLE_NAME", name128()},
                     {"COLUMN_NAME", name128()},        {"ORDINAL_POSITION", integer}};
        return v;
    }
    return std::nullopt;
}

} // namespace tsql
