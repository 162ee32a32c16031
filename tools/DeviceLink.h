#pragma once

#include <QString>

// A symbolic link with a fixed name to the pty's device, whose own name changes from run to
// run. It replaces an old link of that name (left by a simulator that was killed), but never a
// file that is not a link, and is removed at the end only while it still points to this device.
class DeviceLink {
public:
    DeviceLink() = default;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink() { remove(); }

    bool create(const QString& linkPath, const QString& target, QString* error);
    void remove();

private:
    QString m_path;
    QString m_target;
};
