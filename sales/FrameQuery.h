// The named queries a frame owns.
#pragma once

#include <QString>

class QObject;
class TADOQuery;

// A query owned by owner, found again under name.
TADOQuery* CreateQuery(QObject* owner, const QString& name);
