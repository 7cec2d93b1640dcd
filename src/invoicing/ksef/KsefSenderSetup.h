#pragma once

#include "invoicing/ksef/KsefSender.h"

#include <optional>

namespace hv { class TDM; }

namespace hv::invoicing::ksef {

// What this workstation sends with: the parameters' environment (or the
// address that replaces it), the seller's NIP of the property data and the
// "Uwierzytelnianie" credential kept for this workstation. Nothing when one
// is missing: such a workstation claims nothing from the queue; *why then
// says what is missing (Polish).
std::optional<KsefSender::Config> senderConfig(TDM &dm, const QString &databaseName, const fb::ConnectParams &account,
                                               QString *why = nullptr);

} // namespace hv::invoicing::ksef
