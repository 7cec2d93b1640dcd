#pragma once

#include <QtGlobal>

namespace hv {
class TDM;
namespace fb { class Transaction; }

// What the invoice list does for "Korekta", "Błędny NIP nabywcy" and
// "Korekta techniczna": the questions and messages (through Prompts) around
// the correction services. Each commits its own unit; nothing is left half
// done.
namespace correction_steps {

// A draft correction of the invoice; its ID to open in the editor, 0 when
// refused (the reason told).
qint64 startCorrection(fb::Transaction &transaction, qint64 invoiceId);

// Whether "Błędny NIP nabywcy" may go on (refusals and the question first).
bool confirmWrongNip(fb::Transaction &transaction, qint64 invoiceId);
// The correction to zero (issued after the issuing question) and the draft
// for the right buyer; the draft's ID to open, 0 when nothing was made.
qint64 correctWrongNip(fb::Transaction &transaction, TDM &dm, qint64 invoiceId, qint64 rightClientId);

// The technical correction of a rejected invoice, asked first; told how it went.
void technicalCorrection(fb::Transaction &transaction, TDM &dm, qint64 invoiceId);

} // namespace correction_steps
} // namespace hv
