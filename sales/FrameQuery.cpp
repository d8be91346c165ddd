/*
 * Creates queries and data sources that are parented to a frame, so they are freed with it, and
 * named so they can be found again; each data source is attached to its query immediately.
 */
#include "FrameQuery.h"

#include "data/DataSource.h"
#include "data/Query.h"

TADOQuery* CreateQuery(QObject* owner, const QString& name) {
    auto* const query = new TADOQuery(owner); // owned by owner
    query->setObjectName(name);
    return query;
}

TDataSource* CreateDataSource(QObject* owner, const QString& name, TADOQuery* dataSet) {
    auto* const source = new TDataSource(owner); // owned by owner
    source->setObjectName(name);
    source->SetDataSet(dataSet);
    return source;
}
