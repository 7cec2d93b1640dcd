/*
 * Tests the file container: a header, an optional key and the payload, turned into Base64 and then
 * scrambled. The free functions encode and decode with a key given by the caller and report a
 * status. ContainerCodec adds the user's side: it asks for a password when a file is protected,
 * warns with a beep when decoding fails for a wrong password or a bad format, and keeps the
 * current key from decode for the next encode.
 */
#include "data/Container.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using hv::ContainerCodec;
using hv::ContainerStatus;
using hv::test::ScriptedPrompts;

namespace {

const QString kPasswordCaption = QStringLiteral("Hasło");
const QString kPasswordPrompt = QStringLiteral("Podaj hasło:");
const QString kBadFormat = QStringLiteral("Błędny format pliku.");
const QString kBadPassword = QStringLiteral("Błędne hasło.");

// A file made by hand from its inner data, to test what the encoder never writes.
QByteArray fileFromInner(const QByteArray &inner)
{
    // The same two outer steps as the encoder, so a test controls the header, key and payload
    // bytes directly.
    return hv::containerScramble(inner.toBase64());
}

const QByteArray kPayload("user_name=ADAM\r\npassword=x\r\nlc_ctype=UNICODE_FSS\r\n");

TEST(Container, LayoutOfAnUnprotectedFile)
{
    const QByteArray file = hv::containerEncode(kPayload, QString());
    EXPECT_NE(file, (QByteArray("CDF\x03") + kPayload).toBase64());   // the scramble is applied
    // Scrambling again undoes the first pass and lays the Base64 text bare. Without a key the byte
    // 3 follows the three letters at once.
    EXPECT_EQ(hv::containerScramble(file), (QByteArray("CDF\x03") + kPayload).toBase64());
    EXPECT_FALSE(file.contains("CDF"));
}

TEST(Container, ScrambleIsItsOwnInverseAndChangesEveryByte)
{
    // The values i * 7 wrap at 256 and run through all 256 byte values more than twice in 600
    // positions.
    QByteArray bytes(600, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const QByteArray once = hv::containerScramble(bytes);
    EXPECT_EQ(hv::containerScramble(once), bytes);
    for (int i = 0; i < bytes.size(); ++i)
        EXPECT_NE(once[i], bytes[i]) << "position " << i;   // a zero mask would leave a byte readable
}

TEST(Container, KeyDerivation)
{
    // An empty password gives an empty key, which is what the encoder takes as "no protection".
    EXPECT_TRUE(hv::containerKeyFromPassword(QString()).isEmpty());
    const QString a = hv::containerKeyFromPassword(QStringLiteral("tajne"));
    EXPECT_EQ(a, hv::containerKeyFromPassword(QStringLiteral("tajne")));
    EXPECT_NE(a, hv::containerKeyFromPassword(QStringLiteral("tajnE")));
    EXPECT_NE(a, hv::containerKeyFromPassword(QStringLiteral("enjat")));   // order matters
    // Base64 of reversed + password (10 bytes) is 16 characters.
    EXPECT_EQ(a.size(), 16);
    // Key characters stay within 1 to 127, so each one takes a nonzero low byte and a zero high
    // byte in UTF-16. The hand-made file further down is built on that.
    for (QChar c : a) {
        EXPECT_GT(c.unicode(), 0);
        EXPECT_LT(c.unicode(), 128);
    }
    // Never the Base64 text itself.
    EXPECT_NE(a, QString::fromLatin1(QByteArray("enjattajne").toBase64()));
}

TEST(Container, UnprotectedRoundTripAsksNothing)
{
    ScriptedPrompts prompts;
    ContainerCodec codec;
    // Planted so that the empty key checked below can only come from decode.
    codec.setCurrentKey(QStringLiteral("stale"));
    const auto payload = codec.decode(hv::containerEncode(kPayload, QString()));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, kPayload);
    EXPECT_EQ(codec.lastStatus(), ContainerStatus::Ok);
    EXPECT_TRUE(codec.currentKey().isEmpty());   // an unprotected file clears the key
    EXPECT_TRUE(prompts.calls().empty());
}

TEST(Container, ProtectedRoundTripAsksThePasswordAndKeepsTheKey)
{
    const QString key = hv::containerKeyFromPassword(QStringLiteral("zażółć"));
    const QByteArray file = hv::containerEncode(kPayload, key);
    EXPECT_FALSE(hv::containerScramble(file).contains("ADAM"));   // nor in the Base64 text...
    EXPECT_FALSE(QByteArray::fromBase64(hv::containerScramble(file)).contains("ADAM"));   // ...nor inside it

    ScriptedPrompts prompts;
    // The password has letters outside ASCII, so the typed text and the text used for encoding
    // must lead to the same key.
    prompts.expectPassword(QStringLiteral("zażółć"), kPasswordCaption, kPasswordPrompt);
    ContainerCodec codec;
    const auto payload = codec.decode(file);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, kPayload);
    EXPECT_EQ(codec.currentKey(), key);

    // The next encode of the same container keeps its protection.
    const QByteArray again = codec.encode(QByteArray("changed"));
    QByteArray reread;
    EXPECT_EQ(hv::containerDecodeWithKey(again, key, &reread), ContainerStatus::Ok);
    EXPECT_EQ(reread, QByteArray("changed"));
    // Asking with no key for a protected file is NoPassword, not WrongPassword. The output pointer
    // may be null when just the status is wanted.
    EXPECT_EQ(hv::containerDecodeWithKey(again, QString(), nullptr), ContainerStatus::NoPassword);
}

TEST(Container, WrongPasswordBeepsAndSaysSo)
{
    const QByteArray file = hv::containerEncode(kPayload, hv::containerKeyFromPassword(QStringLiteral("dobre")));
    ScriptedPrompts prompts;
    prompts.expectPassword(QStringLiteral("złe"));
    prompts.expectWarn(kBadPassword, hv::appTitle());
    ContainerCodec codec;
    codec.setCurrentKey(QStringLiteral("stale"));
    EXPECT_FALSE(codec.decode(file).has_value());
    EXPECT_EQ(codec.lastStatus(), ContainerStatus::WrongPassword);
    // The old key is dropped even though decoding failed, so it cannot carry over to a later
    // encode.
    EXPECT_TRUE(codec.currentKey().isEmpty());
    EXPECT_EQ(prompts.beepCount(), 1);
}

TEST(Container, EmptyOrCancelledPasswordFailsWithoutAMessage)
{
    const QByteArray file = hv::containerEncode(kPayload, hv::containerKeyFromPassword(QStringLiteral("dobre")));
    // The first answer is a cancelled dialog, the second a confirmed but empty field. Both end as
    // NoPassword.
    for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        ScriptedPrompts prompts;   // any warning would be an unexpected call
        prompts.expectPassword(answer);
        ContainerCodec codec;
        EXPECT_FALSE(codec.decode(file).has_value());
        EXPECT_EQ(codec.lastStatus(), ContainerStatus::NoPassword);
        EXPECT_EQ(prompts.beepCount(), 0);
    }
}

TEST(Container, BadFormatsAreRefused)
{
    // Four bytes of correct header are still refused because no payload follows; the check after
    // the loop shows that a fifth byte is enough. "Not scrambled" holds sound Base64, but the
    // missing scramble spoils it.
    const struct { const char *what; QByteArray file; } cases[] = {
        {"header only, 4 bytes", fileFromInner(QByteArray("CDF\x03"))},
        {"shorter than a header", fileFromInner(QByteArray("CD"))},
        {"wrong magic", fileFromInner(QByteArray("XYZ\x03payload"))},
        {"empty file", QByteArray()},
        {"not Base64", hv::containerScramble(QByteArray("***not base64***"))},
        {"not scrambled", QByteArray("CDF\x03payload").toBase64()},
        {"magic in another case", fileFromInner(QByteArray("cdf\x03payload"))},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        prompts.expectWarn(kBadFormat, hv::appTitle());
        ContainerCodec codec;
        EXPECT_FALSE(codec.decode(c.file).has_value()) << c.what;
        EXPECT_EQ(codec.lastStatus(), ContainerStatus::BadFormat) << c.what;
        EXPECT_EQ(prompts.beepCount(), 1) << c.what;
        // The function that takes a key gives the same status, without a codec or prompts.
        EXPECT_EQ(hv::containerDecodeWithKey(c.file, QString(), nullptr), ContainerStatus::BadFormat) << c.what;
    }
    // One payload byte after the header is enough.
    QByteArray payload;
    EXPECT_EQ(hv::containerDecodeWithKey(fileFromInner(QByteArray("CDF\x03x")), QString(), &payload), ContainerStatus::Ok);
    EXPECT_EQ(payload, QByteArray("x"));
}

TEST(Container, StoredKeyMustBeFollowedByTheHeaderEnd)
{
    const QString key = hv::containerKeyFromPassword(QStringLiteral("abc"));
    // The key is stored between the magic and the byte 3, low byte first.
    QByteArray utf16;
    for (QChar c : key)
        utf16 += char(c.unicode()), utf16 += char(0);
    // Right key, but the byte after it is not 3.
    const QByteArray file = fileFromInner(QByteArray("CDF") + utf16 + QByteArray("\x04payload"));
    EXPECT_EQ(hv::containerDecodeWithKey(file, key, nullptr), ContainerStatus::WrongPassword);
    // Cut off inside the key.
    const QByteArray cut = fileFromInner(QByteArray("CDF") + utf16.left(5));
    // Five bytes are two whole characters and half of the third. A cut key counts as a wrong
    // password, not as a bad format.
    EXPECT_EQ(hv::containerDecodeWithKey(cut, key, nullptr), ContainerStatus::WrongPassword);
}

TEST(Container, DecodeReplacesTheBytesOnlyOnSuccess)
{
    ScriptedPrompts prompts;
    QByteArray bytes = hv::containerEncode(kPayload, QString());
    EXPECT_TRUE(hv::containerDecode(bytes));
    EXPECT_EQ(bytes, kPayload);

    // Scripted only now, so a warning from the successful decode above would have failed the test.
    prompts.expectWarn(kBadFormat);
    QByteArray bad("garbage");
    EXPECT_FALSE(hv::containerDecode(bad));
    EXPECT_EQ(bad, QByteArray("garbage"));
}

} // namespace
