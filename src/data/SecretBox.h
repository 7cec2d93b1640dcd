#pragma once

#include <QString>
#include <optional>

namespace hv {

// Protects a stored secret (the database account password) so that it can only
// be read back on this computer: libsodium secretbox with a key derived from
// /etc/machine-id, or, only where there is no machine id, from a random key
// file "secret.key" (owner-only) in the data folder. A computer with a machine
// id never reads the key file: a data folder copied from elsewhere, key file
// and all, must not give its secrets back.
//
// A protected value is "SBX1:" + Base64(nonce + ciphertext). A value without
// that marker is plain text written by an earlier installation and is taken as it is.
class SecretBox
{
public:
    static constexpr const char *kMarker = "SBX1:";

    enum class Opened {
        Plain,           // no marker: the value itself
        Opened,          // protected here, and opened
        OtherComputer,   // well formed, but protected with another computer's key
        Damaged,         // not a protected value (bad text, too short)
    };
    struct Result
    {
        Opened status = Opened::Damaged;
        QString plain;   // Plain and Opened only
    };

    // The protected form of plain; nullopt when no key could be had.
    static std::optional<QString> protect(const QString &plain);
    // The plain text of a protected value, or the value itself when it carries
    // no marker; nullopt when a protected value cannot be opened here
    // (another computer, damaged text).
    static std::optional<QString> unprotect(const QString &stored);
    // The same, telling why a value cannot be opened.
    static Result open(const QString &stored);
    static bool isProtected(const QString &stored);

    // Tests point the machine id elsewhere (a missing file forces the key file);
    // empty restores /etc/machine-id.
    static void setMachineIdPathOverride(const QString &path);
};

} // namespace hv
