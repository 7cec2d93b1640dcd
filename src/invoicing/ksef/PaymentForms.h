#pragma once

#include <QString>

namespace hv::invoicing::ksef {

// The KSeF payment form code (FormaPlatnosci 1..7) of a payment method's name.
// mapping holds "name=code" lines ("¦" or line breaks between them), compared
// without case; a name it does not list falls back to the usual Polish names
// (gotówka 1, karta 2, bon 3, czek 4, kredyt 5, przelew 6, mobilna 7).
// 0 when neither knows the method: the file then names no form.
int paymentFormCode(const QString &method, const QString &mapping = {});

} // namespace hv::invoicing::ksef
