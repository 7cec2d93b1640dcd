#pragma once

#include "data/Money.h"

#include <QString>

namespace hv::invoicing {

// The amount in Polish words followed by its hundredths: 1234.56 gives
// "jeden tysiąc dwieście trzydzieści cztery [56/100]". Rounded to two decimals
// first; a negative amount reads "minus " + the words of its absolute value;
// above 999 999 999,99 (in absolute value) the text is empty.
QString amountInWords(const Money &amount);

} // namespace hv::invoicing
