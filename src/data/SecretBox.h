#pragma once

#include <QString>
#include <optional>

namespace hv {

// Protects a stored secret (the database account password) so that it can only
// be read back on this computer: libsodium secretbox with a key derived from
// /etc/machine-id, or, where there is no machine id, from a random key file
// "secret.key" (owner-only) in the data folder.
//
// A protected value is "SBX1:" + Base64(nonce + ciphertext). A value without
// that marker is plain text written by an earlier installation and is taken as it is.
class SecretBox
{
public:
    static constexpr const char *kMarker = "SBX1:";

    // The protected form of plain; nullopt when no key could be had.
    static std::optional<QString> protect(const QString &plain);
    // The plain text of a protected value, or the value itself when it carries
    // no marker; nullopt when a protected value cannot be opened here
    // (another computer, damaged text).
    static std::optional<QString> unprotect(const QString &stored);
    static bool isProtected(const QString &stored);

    // Tests point the machine id elsewhere (a missing file forces the key file);
    // empty restores /etc/machine-id.
    static void setMachineIdPathOverride(const QString &path);
};

} // namespace hv
