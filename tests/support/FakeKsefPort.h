#pragma once

// A small KSeF of memory behind the queue's port, for the queue's logic:
// sessions, numbers given once per seller and invoice number, duplicates
// answered with 440, and failures on request. The end-to-end tests use the
// real client against the stand-in server instead.
#include "invoicing/ksef/KsefPort.h"

#include <QHash>
#include <QMutex>

namespace hv::test {

class FakeKsef
{
public:
    struct Held
    {
        QString number;        // the invoice's own number
        QByteArray hash;
        QString ksefNumber;
        QString session;
        QString reference;
        bool offline = false;          // sent with offlineMode
        QByteArray hashOfCorrected;    // a technical correction's original
        int statusReadsLeft = 0;   // answers "processing" this many times first
    };

    // Drops the answer to every n-th send (the file is taken all the same).
    int dropEvery = 0;
    // The next sends fail with this error (failure None: no failure).
    QList<invoicing::ksef::api::KsefError> sendFailures;
    // The next files are rejected with this status code.
    QList<int> rejectCodes;
    // Each file answers "processing" this many times before its number.
    int processingReads = 0;
    bool openFails = false;
    bool lookupFails = false;   // a session's list cannot be read

    int sends = 0;
    QList<invoicing::ksef::KsefSendFile> files;   // every file sent, in order
    int lookups = 0;   // sessions asked after a lost answer
    int sessionsOpened = 0;
    QHash<QString, Held> byReference;      // invoice reference → file
    QHash<QString, QString> acceptedBy;    // invoice number → its reference
    QHash<QString, int> rejected;          // reference → code

    QMutex mutex;
};

class FakeKsefPort : public invoicing::ksef::KsefPort
{
public:
    explicit FakeKsefPort(FakeKsef &ksef) : m(ksef) {}

    using Error = invoicing::ksef::api::KsefError;
    using State = invoicing::ksef::KsefInvoiceState;

    Error openSession(QString &session) override
    {
        QMutexLocker lock(&m.mutex);
        if (m.openFails)
            return failure(invoicing::ksef::api::KsefFailure::Unreachable);
        session = QStringLiteral("S-%1").arg(++m.sessionsOpened);
        return {};
    }

    Error sendInvoice(const QString &session, const invoicing::ksef::KsefSendFile &file, QString &reference) override
    {
        QMutexLocker lock(&m.mutex);
        if (!m.sendFailures.isEmpty()) {
            const Error e = m.sendFailures.takeFirst();
            if (e.isError())
                return e;
        }
        ++m.sends;
        m.files << file;
        reference = QStringLiteral("R-%1").arg(m.sends);
        FakeKsef::Held h;
        h.number = file.number;
        h.hash = file.sha256;
        h.session = session;
        h.reference = reference;
        h.offline = file.offline;
        h.hashOfCorrected = file.hashOfCorrected;
        h.statusReadsLeft = m.processingReads;
        if (!m.rejectCodes.isEmpty()) {
            m.rejected.insert(reference, m.rejectCodes.takeFirst());
        } else if (!m.acceptedBy.contains(file.number)) {
            h.ksefNumber = QStringLiteral("7251801126-20270105-%1-00").arg(m.sends, 12, 10, QChar(u'0'));
            m.acceptedBy.insert(file.number, reference);
        }
        m.byReference.insert(reference, h);
        if (m.dropEvery > 0 && m.sends % m.dropEvery == 0)
            return failure(invoicing::ksef::api::KsefFailure::NoAnswer);
        return {};
    }

    Error findSent(const QString &session, const invoicing::ksef::KsefSendFile &file, QString &reference,
                   bool &found) override
    {
        QMutexLocker lock(&m.mutex);
        ++m.lookups;
        found = false;
        if (m.lookupFails)
            return failure(invoicing::ksef::api::KsefFailure::ServerError);
        for (const FakeKsef::Held &h : std::as_const(m.byReference)) {
            if (h.session == session && h.hash == file.sha256) {
                reference = h.reference;
                found = true;
            }
        }
        return {};
    }

    // Settled as the client settles: a duplicate whose original is this very
    // file is accepted under the original's number.
    Error invoiceStatus(const QString &, const QString &reference, const invoicing::ksef::KsefSendFile &file,
                        State &state) override
    {
        QMutexLocker lock(&m.mutex);
        auto it = m.byReference.find(reference);
        if (it == m.byReference.end()) {
            state.stage = State::Stage::Unknown;
            return {};
        }
        if (it->statusReadsLeft > 0) {
            --it->statusReadsLeft;
            state.stage = State::Stage::Processing;
            state.code = 150;
            return {};
        }
        if (m.rejected.contains(reference)) {
            state.stage = State::Stage::Rejected;
            state.code = m.rejected.value(reference);
            state.text = QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury (%1)").arg(state.code);
            state.remedy = invoicing::ksef::api::rejectionRemedy(state.code);
            return {};
        }
        if (it->ksefNumber.isEmpty()) {
            const FakeKsef::Held &original = m.byReference[m.acceptedBy.value(it->number)];
            if (original.hash == file.sha256) {
                fill(original, state);
                return {};
            }
            state.stage = State::Stage::Rejected;
            state.code = 440;
            state.text = QStringLiteral("Duplikat faktury");
            state.remedy = invoicing::ksef::api::rejectionRemedy(440);
            return {};
        }
        fill(*it, state);
        return {};
    }

    Error closeSession(const QString &) override { return {}; }

private:
    static Error failure(invoicing::ksef::api::KsefFailure f)
    {
        Error e;
        e.failure = f;
        return e;
    }

    static void fill(const FakeKsef::Held &h, State &state)
    {
        state.stage = State::Stage::Accepted;
        state.code = 200;
        state.ksefNumber = h.ksefNumber;
        state.upo = "<UPO><NumerKSeFDokumentu>" + h.ksefNumber.toUtf8() + "</NumerKSeFDokumentu></UPO>";
    }

    FakeKsef &m;
};

} // namespace hv::test
