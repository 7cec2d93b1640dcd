#pragma once

#include "invoicing/ksef/KsefLink.h"

#include <QString>
#include <QUrl>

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

} // namespace hv::invoicing::ksef
