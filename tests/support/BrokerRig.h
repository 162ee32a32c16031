#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// A message broker of the test's own: mosquitto on 127.0.0.1 with a free port and a
// configuration in the test's folder, started, stopped and started again on the same port.
// Optionally with a password file and a TLS listener whose certificates (a test CA, a server
// certificate for 127.0.0.1 and localhost) are made here with openssl.
class BrokerRig {
public:
    struct Choice {
        bool passwords = false;   // anonymous clients refused; addUser() first
        bool tls = false;         // a second listener with TLS
        bool persistence = false; // sessions kept across a restart (a subscriber's, say)
    };

    BrokerRig(QString folder, Choice choice)
        : folder_(std::move(folder)), choice_(choice), port_(freePort()),
          tlsPort_(choice.tls ? freePort() : 0) {}
    BrokerRig(const BrokerRig&) = delete;
    BrokerRig& operator=(const BrokerRig&) = delete;
    ~BrokerRig() { stop(); }

    // What a test needs for a broker; empty when it is all there.
    static QString missingTools(bool tls) {
        QStringList tools{"mosquitto", "mosquitto_sub", "mosquitto_passwd"};
        if (tls)
            tools << "openssl";
        for (const QString& tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty() &&
                QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty())
                return tool;
        }
        return {};
    }

    quint16 port() const { return port_; }
    quint16 tlsPort() const { return tlsPort_; }
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(port_); }
    QString tlsUrl() const { return QStringLiteral("mqtts://localhost:%1").arg(tlsPort_); }
    QString caFile() const { return path("ca.crt"); }
    const QString& log() const { return log_; }

    bool addUser(const QString& user, const QString& password) {
        QStringList arguments{"-b", passwordFile(), user, password};
        if (!QFile::exists(passwordFile()))
            arguments.prepend("-c");
        return run("mosquitto_passwd", arguments);
    }

    // Starts the broker and waits, at most 10 s, until it is running.
    bool start() {
        if (choice_.tls && !QFile::exists(caFile()) && !makeCertificates())
            return false;
        if (!writeConfiguration())
            return false;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program("mosquitto"), {"-c", path("broker.conf")});
        if (!process_.waitForStarted(5000))
            return false;
        // It says "running" once its listeners are open.
        return waitForOutput([this] { return log_.contains("running"); }, 10000);
    }
    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        log_ += QString::fromLocal8Bit(process_.readAll());
    }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    static quint16 freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        quint16 port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }
    static QString program(const QString& name) {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"})
                               : found;
    }
    static bool run(const QString& name, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program(name), arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString path(const QString& name) const { return QDir(folder_).filePath(name); }
    QString passwordFile() const { return path("passwords"); }

    bool waitForOutput(const std::function<bool()>& done, int ms) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process_, &QProcess::readyRead, &loop, [&] {
            log_ += QString::fromLocal8Bit(process_.readAll());
            if (done())
                loop.quit();
        });
        QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
        deadline.start(ms);
        log_ += QString::fromLocal8Bit(process_.readAll());
        if (!done())
            loop.exec();
        QObject::disconnect(&process_, nullptr, &loop, nullptr);
        return done();
    }

    bool makeCertificates() {
        QFile extensions(path("server.ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        extensions.close();
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        return run("openssl", QStringList{"req", "-x509"} + ec +
                                  QStringList{"-keyout", path("ca.key"), "-out", caFile(), "-days",
                                              "2", "-subj", "/CN=TORVIK test CA"}) &&
               run("openssl", QStringList{"req"} + ec +
                                  QStringList{"-keyout", path("server.key"), "-out",
                                              path("server.csr"), "-subj", "/CN=localhost"}) &&
               run("openssl", {"x509", "-req", "-in", path("server.csr"), "-CA", caFile(), "-CAkey",
                               path("ca.key"), "-CAcreateserial", "-out", path("server.crt"),
                               "-days", "2", "-extfile", path("server.ext")});
    }

    bool writeConfiguration() {
        QFile file(path("broker.conf"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // "running" comes at the level of information.
        // Started by root, it would become the user mosquitto, who cannot read the test's folder.
        const passwd* me = ::getpwuid(::getuid());
        QByteArray conf = me ? "user " + QByteArray(me->pw_name) + "\n" : QByteArray();
        conf += "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\n"
                "log_type information\n";
        conf += "persistence " + QByteArray(choice_.persistence ? "true" : "false") + "\n";
        conf += "persistence_location " + QFile::encodeName(folder_) + "/\n";
        if (choice_.passwords)
            conf +=
                "allow_anonymous false\npassword_file " + QFile::encodeName(passwordFile()) + "\n";
        else
            conf += "allow_anonymous true\n";
        conf += "listener " + QByteArray::number(port_) + " 127.0.0.1\n";
        if (choice_.tls) {
            conf += "listener " + QByteArray::number(tlsPort_) + " 127.0.0.1\n";
            conf += "cafile " + QFile::encodeName(caFile()) + "\n";
            conf += "certfile " + QFile::encodeName(path("server.crt")) + "\n";
            conf += "keyfile " + QFile::encodeName(path("server.key")) + "\n";
        }
        return file.write(conf) == conf.size();
    }

    QString folder_;
    Choice choice_;
    quint16 port_;
    quint16 tlsPort_;
    QProcess process_;
    QString log_;
};

// What arrives under a topic filter, by mosquitto_sub: "topic payload" lines. With an id the
// session is kept (QoS 1) and taken up again after a restart of a broker with persistence.
class BrokerSubscriber {
public:
    struct Login {
        QString user;
        QString password;
    };

    BrokerSubscriber(const BrokerRig& broker, const QString& filter, const QString& id = {},
                     const Login& login = {})
        : probe_(QStringLiteral("probe/%1/%2").arg(::getpid()).arg(++count())) {
        QStringList common{"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-q", "1"};
        if (!login.user.isEmpty())
            common << "-u" << login.user << "-P" << login.password;
        // A retained probe on a topic of its own, subscribed to with the filter in one request:
        // once it comes, the filter's subscription holds too.
        QProcess publish;
        publish.start(QStandardPaths::findExecutable("mosquitto_pub"),
                      common + QStringList{"-r", "-t", probe_, "-m", "ready"});
        publish.waitForFinished(10000);
        QStringList arguments = common + QStringList{"-v", "-t", filter, "-t", probe_};
        if (!id.isEmpty())
            arguments << "-c"
                      << "-i" << id;
        process_.start(QStandardPaths::findExecutable("mosquitto_sub"), arguments);
    }
    BrokerSubscriber(const BrokerSubscriber&) = delete;
    BrokerSubscriber& operator=(const BrokerSubscriber&) = delete;
    ~BrokerSubscriber() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Until the broker confirmed the subscription, at most 10 s.
    bool waitUntilSubscribed() {
        return waitFor([this] { return probed_; }, 10000);
    }
    // Polls what arrived until `done` holds, at most `ms`.
    bool waitFor(const std::function<bool()>& done, int ms = 15000) {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            collect();
            if (done())
                return true;
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return done();
            process_.waitForReadyRead(int(std::min<qint64>(100, deadline.remainingTime())));
        }
    }
    // The payloads that came under this topic, in order.
    QList<QByteArray> payloads(const QString& topic) {
        collect();
        QList<QByteArray> found;
        const QByteArray head = topic.toUtf8() + ' ';
        for (const QByteArray& line : lines_) {
            if (line.startsWith(head))
                found << line.mid(head.size());
        }
        return found;
    }

private:
    void collect() {
        buffer_ += process_.readAllStandardOutput();
        const QByteArray probeHead = probe_.toUtf8() + ' ';
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end < 0)
                break;
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 1);
            if (line.startsWith(probeHead))
                probed_ = true;
            else
                lines_ << line;
        }
    }

    static int& count() {
        static int made = 0;
        return made;
    }

    QString probe_;
    QProcess process_;
    QByteArray buffer_;
    QList<QByteArray> lines_;
    bool probed_ = false;
};
