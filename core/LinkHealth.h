#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// How the link to the meter has fared since polling started: what a user with a flaky adapter or
// cable wants to see.
struct LinkHealth {
    quint64 requestsSent = 0;
    quint64 repliesHandedOver = 0;
    quint64 repliesTimedOut = 0; // requests that got no complete reply in time
    quint64 repliesTooLong = 0;  // more characters than a reply holds before its carriage return
    quint64 noiseBytesDropped = 0;
    quint64 wentSilent = 0; // times a timeout followed a reply (or the start)
    quint64 cameBack = 0;   // times a reply followed such a silence
    quint64 portReopenings = 0;
    bool silent = false; // the last request timed out and no reply has come since

    // One counter with its name for a machine ("requests_sent") and for a reader ("requests
    // sent"), in a fixed order.
    struct Figure {
        const char* key;
        QString label;
        quint64 value;
    };
    QList<Figure> figures() const;
    // "requests sent 12, replies handed over 11, ...": the figures on one line.
    QString summary() const;
};
