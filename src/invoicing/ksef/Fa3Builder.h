#pragma once

#include "invoicing/ksef/Fa3Invoice.h"

namespace hv::invoicing::ksef {

// The namespace of the FA(3) structure (schema version 1-0E).
inline constexpr const char *kFa3Namespace = "http://crd.gov.pl/wzor/2025/06/25/13775/";

// Writes the structured invoice. Refuses, with every reason found, what the
// schema or KSeF's own checks would reject: a missing or invalid NIP, a company
// buyer without an address, a "zw" line without an exemption basis, a rate the
// structure has no field for, text with characters KSeF forbids or too long for
// its field, a file over KSeF's 1 MB. The file is UTF-8 without a byte-order mark, with the XML
// declaration and no processing instruction.
Fa3Outcome buildFa3(const Fa3Invoice &invoice);

// This program and its version, as SystemInfo names it.
QString fa3SystemInfo();

} // namespace hv::invoicing::ksef
