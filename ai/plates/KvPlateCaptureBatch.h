#pragma once
// The captures of one page, fetched one request per capture. Replies carry
// no batch of their own, so every request sent is remembered in send order
// with the batch that asked for it: each reply answers one request (the one
// for its capture id, else the oldest still open), a reply for an older batch
// is dropped, and a batch is complete once each of its requests has been
// answered, whether with a record, an empty or repeated answer, or a failure.
#include "KvPictureRecords.h"

#include <QList>
#include <QString>

class KvPlateCaptureBatch {
public:
    enum class Outcome {
        Ignored,  // no request was open, or it belonged to an older batch
        Pending,  // taken; the current batch still waits for answers
        Complete, // the current batch has all its answers
    };

    // Starts a new batch; the requests of earlier batches stay open until
    // their answers come, which are then dropped.
    void start();
    // Forgets every open request (the device changed, its replies no longer come).
    void reset();
    // One request of the current batch was sent for this capture id.
    void expect(const QString &uuid);

    Outcome takeRecord(const PlatesImage &record);
    Outcome takeEmpty();
    Outcome takeFailure();

    // Requests of the current batch still without an answer.
    int outstanding() const;
    // Requests of any batch still without an answer.
    int openRequests() const { return m_open.size(); }
    // The current batch lost at least one answer.
    bool incomplete() const { return m_failures > 0; }
    int generation() const { return m_generation; }
    const QList<PlatesImage> &records() const { return m_records; }
    QList<PlatesImage> &records() { return m_records; }

private:
    struct Open {
        int generation;
        QString uuid;
    };
    // Removes and returns the open request a reply answers; false when none.
    bool answer(const QString &uuid, Open &out);
    Outcome afterAnswer(const Open &request);

    QList<Open> m_open;
    QList<PlatesImage> m_records;
    int m_generation = 0;
    int m_failures = 0;
};
