/*
 * Adapts a TSerComm to the link interface the polling cycle uses. The component is held by
 * reference and not owned, so it must outlive this object.
 */
#pragma once

#include "core/PollingCycle.h"
#include "serial/Comm.h"

// The polling cycle's view of the serial component.
class SerCommLink : public PollingLink {
public:
    explicit SerCommLink(TSerComm& comm) : comm_(comm) {}
    bool isOpen() const override { return comm_.Opened(); }
    int read(char* buffer, int count) override {
        // The count is narrowed to 16 bits, so callers must stay within 65535.
        return comm_.Read(buffer, static_cast<quint16>(count));
    }
    void write(char byte) override { comm_.WriteChar(byte); }
    void wakeAfter(int characters) override {
        comm_.WakeAfter(static_cast<quint16>(characters), '\r');
    }
    quint64 reopenings() const override { return comm_.Reopenings(); }

private:
    TSerComm& comm_;
};
