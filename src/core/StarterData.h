#pragma once

namespace hv {

namespace fb { class Connection; class Transaction; }

// What a new, empty hotel database starts with besides the schema's own rows:
// the VAT rates a Polish hotel uses (23 %, 8 %, 5 % and the exemption "zw"),
// so that the first room standard can be given its rate at once.
// Runs in a transaction of its own and commits; throws hv::fb::Error.
void fillStarterData(fb::Connection &connection);

} // namespace hv
