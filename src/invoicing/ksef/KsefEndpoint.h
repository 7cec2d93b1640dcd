#pragma once

#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/KsefLink.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace hv::invoicing::ksef {

struct KsefSettings;

// Where the KSeF API is reached: its base address (".../v2") and, for a test
// server, a further certificate authority (PEM file) trusted besides the
// system's store. Nothing else ever loosens the TLS check.
struct KsefEndpoint
{
    QUrl baseAddress;
    QString extraCaFile;

    bool operator==(const KsefEndpoint &) const = default;
};

// The API of an environment: https://api-test.ksef.mf.gov.pl/v2,
// https://api-demo.ksef.mf.gov.pl/v2 or https://api.ksef.mf.gov.pl/v2.
QString apiAddress(KsefEnvironment environment);

// The endpoint the settings choose: the override address when one is set,
// else the environment's.
KsefEndpoint ksefEndpoint(const KsefSettings &settings);

// Why address cannot replace the environment's API address (Polish), empty
// when it can: only an https address of a server, without a query; empty
// means none.
QString apiAddressProblem(const QString &address);

// The first certificate of a further authority's PEM file, as the sender
// loads it; nullopt with *error (Polish) when the file cannot be read or
// holds no PEM certificate.
std::optional<CertificateInfo> readCaFile(const QString &path, QString *error = nullptr);

} // namespace hv::invoicing::ksef
