#include "KvPlateCaptureBatch.h"

void KvPlateCaptureBatch::start()
{
    ++m_generation;
    m_records.clear();
    m_failures = 0;
}

void KvPlateCaptureBatch::reset()
{
    m_open.clear();
    start();
}

void KvPlateCaptureBatch::expect(const QString &uuid)
{
    m_open.append(Open{m_generation, uuid});
}

int KvPlateCaptureBatch::outstanding() const
{
    int n = 0;
    for (const Open &o : m_open)
        n += o.generation == m_generation ? 1 : 0;
    return n;
}

bool KvPlateCaptureBatch::answer(const QString &uuid, Open &out)
{
    if (m_open.isEmpty())
        return false;
    int at = 0;
    if (!uuid.isEmpty()) {
        for (int i = 0; i < m_open.size(); ++i) {
            if (m_open.at(i).uuid == uuid) {
                at = i;
                break;
            }
        }
    }
    out = m_open.takeAt(at);
    return true;
}

KvPlateCaptureBatch::Outcome KvPlateCaptureBatch::afterAnswer(const Open &request)
{
    if (request.generation != m_generation)
        return Outcome::Ignored;
    return outstanding() == 0 ? Outcome::Complete : Outcome::Pending;
}

KvPlateCaptureBatch::Outcome KvPlateCaptureBatch::takeRecord(const PlatesImage &record)
{
    Open request;
    if (!answer(record.uuid, request))
        return Outcome::Ignored;
    if (request.generation == m_generation) {
        bool repeated = false;
        for (const PlatesImage &r : m_records)
            repeated = repeated || r.uuid == record.uuid;
        if (!repeated)
            m_records.append(record);
    }
    return afterAnswer(request);
}

KvPlateCaptureBatch::Outcome KvPlateCaptureBatch::takeEmpty()
{
    Open request;
    if (!answer(QString(), request))
        return Outcome::Ignored;
    return afterAnswer(request);
}

KvPlateCaptureBatch::Outcome KvPlateCaptureBatch::takeFailure()
{
    Open request;
    if (!answer(QString(), request))
        return Outcome::Ignored;
    if (request.generation == m_generation)
        ++m_failures;
    return afterAnswer(request);
}
