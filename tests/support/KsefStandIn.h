#pragma once

#include "support/KsefSchema.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace hv::test {

// A private stand-in KSeF server (tests/ksef_standin/ksef_standin.py) for one
// test: its own process on a free loopback port with its state in a temporary
// folder, so parallel test programs never share sessions, numbers or limits.
// It is started by the constructor, which waits for its READY line; the process
// is stopped with the object. The addresses and the test certificate authority
// it prints are what a client is pointed at.
class KsefStandIn
{
public:
    struct Reply
    {
        int status = 0;                 // 0: no answer (refused, dropped, timed out)
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString error;                  // the network error, when there was one

        QByteArray header(const QByteArray &name) const;
        QJsonObject json() const;
    };

    // extraArgs go to the script (e.g. {"--limits", "production"}).
    explicit KsefStandIn(const QStringList &extraArgs = {});
    ~KsefStandIn();
    KsefStandIn(const KsefStandIn &) = delete;
    KsefStandIn &operator=(const KsefStandIn &) = delete;

    // Empty when the stand-in runs, else why it does not.
    QString error() const { return m_error; }
    bool isRunning() const { return m_error.isEmpty(); }

    QString url() const;                  // "https://127.0.0.1:<port>/v2"
    QString origin() const;               // "https://127.0.0.1:<port>"
    QString caCertificatePath() const;    // the stand-in's TLS authority (PEM)
    QString stateDir() const;
    quint16 port() const { return m_port; }

    // Test orders, e.g. {"fail5xx": 2}, {"throttle": {"count": 1, "retryAfter": 3}},
    // {"reject": {"code": 450, "description": "..."}}, {"duplicate": true},
    // {"dropEvery": 10}, {"down": 2}, {"reset": true}. False with the reason in *why.
    bool control(const QJsonObject &order, QString *why = nullptr);
    // Every invoice it holds: ksefNumber, invoiceHash, invoiceNumber, sellerNip,
    // offlineMode, hashOfCorrectedInvoice, status...
    QJsonArray invoices();

    // A certificate authority whose certificates may sign AuthTokenRequests.
    bool trustAuthority(const QString &caPemPath);
    // A KSeF token accepted for the context nip.
    bool addToken(const QString &token, const QString &nip);

    // Stops the process and starts it again on the same state folder and port.
    bool restart();

    // One HTTPS call, TLS verified against caCertificatePath(). path is below
    // origin() ("/v2/auth/challenge"); waits up to timeoutMs.
    Reply call(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QList<QPair<QByteArray, QByteArray>> &headers = {}, int timeoutMs = 30000) const;

    // Empty when python3 from Debian with cryptography and lxml, and openssl, are
    // there; else a sentence naming the packages (./test installs them).
    static QString missing();
    static QString scriptPath();

private:
    bool start(quint16 port);
    void stop();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QStringList m_extraArgs;
    QString m_error;
    QString m_url;
    QString m_ca;
    quint16 m_port = 0;
};

} // namespace hv::test

// Without python3-cryptography, python3-lxml or openssl the test skips, naming
// them; under CI it fails.
#define HV_REQUIRE_KSEF_STANDIN() HV_REQUIRE_NOTHING_MISSING(::hv::test::KsefStandIn::missing())
