// The named queries a frame owns, and the data source that shows one of them.
#pragma once

#include <QString>

class QObject;
class TADOQuery;
class TDataSource;

// A query owned by owner, found again under name.
TADOQuery* CreateQuery(QObject* owner, const QString& name);
// A data source owned by owner, found again under name, over dataSet.
TDataSource* CreateDataSource(QObject* owner, const QString& name, TADOQuery* dataSet);
