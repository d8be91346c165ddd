// Joins a query to the controls that show it.
#pragma once

#include "Query.h"

#include <QObject>
#include <QPointer>

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr) : QObject(owner) {}
    TADOQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TADOQuery* query) {
        dataSet_ = query;
        emit DataSetChanged();
    }

signals:
    void DataSetChanged();

private:
    QPointer<TADOQuery> dataSet_;
};
