#include "FrameQuery.h"

#include "data/Query.h"

TADOQuery* CreateQuery(QObject* owner, const QString& name) {
    auto* const query = new TADOQuery(owner); // owned by owner
    query->setObjectName(name);
    return query;
}
