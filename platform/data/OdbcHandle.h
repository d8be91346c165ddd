// Owners of ODBC handles: each handle is freed (a connection disconnected first) with its owner.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <type_traits>

template <SQLSMALLINT HandleType> struct OdbcHandleDeleter {
    void operator()(SQLHANDLE handle) const {
        if constexpr (HandleType == SQL_HANDLE_DBC)
            SQLDisconnect(handle);
        SQLFreeHandle(HandleType, handle);
    }
};

template <SQLSMALLINT HandleType>
using OdbcHandle = std::unique_ptr<std::remove_pointer_t<SQLHANDLE>, OdbcHandleDeleter<HandleType>>;

using OdbcEnvironment = OdbcHandle<SQL_HANDLE_ENV>;
using OdbcConnection = OdbcHandle<SQL_HANDLE_DBC>;
using OdbcStatement = OdbcHandle<SQL_HANDLE_STMT>;
