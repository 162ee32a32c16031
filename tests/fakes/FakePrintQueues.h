#pragma once

#include "platform/qt/PrintQueues.h"

#include <QFile>
#include <QList>
#include <QStringList>

// A print service that says what the test sets and keeps the jobs handed to it. `calls` lists
// the questions and jobs in their order: "status Office", "submit Office /tmp/x.pdf".
class FakePrintQueues : public PrintQueues {
public:
    PrintQueueStatus answer;
    // What submit() says; empty takes the job.
    QString submitError;
    // The state the service is in once a job has been handed over and refused.
    PrintQueueStatus afterRefusal;

    QStringList calls;
    // The queue and the PDF's bytes of each job taken.
    struct Job {
        QString queue;
        QString title;
        QByteArray pdf;
    };
    QList<Job> jobs;

    PrintQueueStatus status(const QString& queue) override {
        calls << "status " + queue;
        return answer;
    }
    QString submit(const QString& queue, const QString& pdfFile, const QString& title,
                   const QPageSize&) override {
        calls << "submit " + queue;
        if (!submitError.isEmpty()) {
            answer = afterRefusal;
            return submitError;
        }
        QFile file(pdfFile);
        file.open(QIODevice::ReadOnly);
        jobs.append({queue, title, file.readAll()});
        return {};
    }
};
