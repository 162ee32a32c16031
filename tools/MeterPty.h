#pragma once

#include <QString>

// The pseudo-terminal pair the simulated meter sits behind. The program under test opens the
// slave device like a serial port; the simulator reads and writes the master.
//
// The simulator keeps a descriptor of the slave open itself. Without it the master reports a
// hang-up whenever nobody has the slave open (before the program opens it, and between its close
// and reopen), and the line settings would fall back to the cooked defaults on every open, with
// echo that would send the replies straight back as requests.
class MeterPty {
public:
    MeterPty() = default;
    MeterPty(const MeterPty&) = delete;
    MeterPty& operator=(const MeterPty&) = delete;
    ~MeterPty() { close(); }

    bool open(QString* error);
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }
    // Reply bytes written to the master that the program has not read yet, including bytes
    // still on their way into the slave's input queue.
    bool hasUnreadInput() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
