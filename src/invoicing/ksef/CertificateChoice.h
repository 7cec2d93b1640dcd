#pragma once

#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/KsefCredentials.h"

#include <QString>
#include <optional>

namespace hv::invoicing::ksef {

struct ChosenCertificate
{
    KsefCredential credential;
    CertificateInfo info;
};

// The administrator chooses a KSeF certificate file (PEM or DER), then its
// private key (PEM, or DER) and, when the key is protected, types its
// password (three tries), all through Prompts. A file that is no certificate,
// a serial that is not KSeF's 16 hex digits, a key of another certificate or
// of a kind KSeF does not take is told and refused. nullopt when refused or
// cancelled.
std::optional<ChosenCertificate> chooseCertificate(const QString &caption, const QString &folder);

} // namespace hv::invoicing::ksef
