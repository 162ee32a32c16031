#pragma once

#include "core/Measurement.h"
#include "core/SampleStorage.h"
#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "graph/Graph.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The main window's side of the graph: the reading, the tables, the store and the hooks.
struct GraphRig {
    QTemporaryDir dir;
    SampleStore store;
    SampleTables tables;
    Measurement m;
    FakeDialogs dialogs;
    int ticks = 2;
    int resets = 0;
    int prints = 0;
    int loads = 0;
    QString timeFormat = QStringLiteral("t%1"); // of the sample's time text
    std::unique_ptr<TGraphWindow> window;

    explicit GraphRig(bool withHooks = true) {
        store.create(dir.filePath(QStringLiteral("DATA.TMP")));
        GraphSources sources{m, tables, store, dialogs};
        if (withHooks) {
            sources.sampleTicks = [this] { return ticks; };
            sources.loadingFile = [] { return false; };
            sources.onResetCount = [this] { ++resets; };
            sources.onPrint = [this] { ++prints; };
            sources.onLoad = [this] { ++loads; };
        }
        window = std::make_unique<TGraphWindow>(sources);
    }

    // One reading in volts, stored as the main window stores it, then the graph's update.
    void add(double value, qint16 fullScale = 4, const QString& valueText = QString(),
             const QString& unit = QStringLiteral("V")) {
        m.ValueText = valueText.isEmpty() ? QString::number(value, 'f', 3) : valueText;
        m.UnitText = unit;
        m.FullScale = fullScale;
        m.PrefixFactor = 1;
        m.Value = m.isOverload() ? 0 : value;
        m.TimeText = timeFormat.arg(tables.lastIndex() + 1);
        SampleStorage(tables, store).store(m, false, nullptr);
        window->UpdateGraph();
    }

    // Record `index` is cut short, so reading it fails.
    void damageRecord(qint32 index) {
        QVERIFY(QFile::resize(store.path(), qint64(index) * SampleRecord::Size + 20));
    }

    // Shown, so that its trace is drawn; its activation repaints it, which happens here and not
    // at some later event.
    void show() {
        window->show();
        QCoreApplication::processEvents();
    }

    QImage shown() const { return window->PaintBox->grab().toImage(); }
};
