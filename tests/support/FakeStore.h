#pragma once

#include "core/SampleRecord.h"
#include "platform/Exception.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// A store of `count` records, each made by `recordAt`, that counts its reads and fails on one
// index.
struct FakeStore {
    explicit FakeStore(std::function<SampleRecord(qint32 index)> recordAt)
        : recordAt(std::move(recordAt)) {}

    std::function<SampleRecord(qint32 index)> recordAt;
    qint64 count = 0;
    qint64 failAt = -1;
    mutable QList<qint32> reads;

    std::function<std::optional<SampleRecord>(qint32 index)> reader() const {
        return [this](qint32 index) -> std::optional<SampleRecord> {
            reads.append(index);
            if (index == failAt)
                throw InOutError(QStringLiteral("Record %1 of DATA.TMP is incomplete").arg(index));
            if (index < 0 || index >= count)
                return std::nullopt;
            return recordAt(index);
        };
    }
};
