// Opening with the desktop's default program through the real xdg-open, in a
// private desktop configuration: with a handler of the test's own or none.
#include "data/DesktopOpener.h"

#include "support/MailCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace hv;
using Failure = DesktopOpener::Failure;

namespace {

struct Outcome
{
    std::optional<Failure> failure;
    QString what;
};

// Opens and gives xdg-open time to end; no failure within it means none came.
Outcome open(const std::function<void(const DesktopOpener::Failed &)> &how, int waitMs = 10000)
{
    Outcome out;
    how([&](Failure f, const QString &what) {
        out.failure = f;
        out.what = what;
    });
    QTest::qWaitFor([&] { return out.failure.has_value(); }, waitMs);
    return out;
}

QString pdfIn(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Lista klientów.pdf"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    return path;
}

} // namespace

TEST(DesktopOpener, WithoutAProgramForItTheFailureIsTold)
{
    hv::test::MailCapture nothing(false);
    ASSERT_TRUE(nothing.isValid());
    QTemporaryDir dir;
    const QString pdf = pdfIn(dir);

    Outcome o = open([&](const auto &failed) { DesktopOpener().openFile(pdf, failed); });
    ASSERT_TRUE(o.failure.has_value()) << "xdg-open's exit code is the only sign";
    EXPECT_EQ(*o.failure, Failure::NoProgram);
    EXPECT_EQ(o.what, QStringLiteral("w systemie nie ustawiono programu do otwierania takich plików"));

    o = open([](const auto &failed) { DesktopOpener().openUrl(QUrl(QStringLiteral("https://hotel.example.pl/")), failed); });
    ASSERT_TRUE(o.failure.has_value());
    EXPECT_EQ(*o.failure, Failure::NoProgram);
    EXPECT_EQ(o.what, QStringLiteral("w systemie nie ustawiono domyślnej przeglądarki internetowej"));

    o = open([&](const auto &failed) { DesktopOpener().openFile(dir.filePath(QStringLiteral("brak.pdf")), failed); });
    ASSERT_TRUE(o.failure.has_value());
    EXPECT_EQ(*o.failure, Failure::NotFound);

    o = open([&](const auto &failed) { DesktopOpener(QStringLiteral("hv-no-such-opener")).openFile(pdf, failed); });
    ASSERT_TRUE(o.failure.has_value());
    EXPECT_EQ(*o.failure, Failure::NotStarted);
    EXPECT_EQ(o.what, QStringLiteral("nie można uruchomić programu hv-no-such-opener"));
}

TEST(DesktopOpener, TheRegisteredProgramGetsTheFileOrAddressAndNothingIsTold)
{
    hv::test::MailCapture handler(true, {QStringLiteral("application/pdf"), QStringLiteral("x-scheme-handler/https")});
    QTemporaryDir dir;
    const QString pdf = pdfIn(dir);
    Outcome o = open([&](const auto &failed) { DesktopOpener().openFile(pdf, failed); }, 2000);
    EXPECT_FALSE(o.failure.has_value()) << o.what.toStdString();
    EXPECT_EQ(handler.waitForUrls(), QStringList{pdf});

    hv::test::MailCapture web(true, {QStringLiteral("x-scheme-handler/https")});
    o = open([](const auto &failed) {
        DesktopOpener().openUrl(QUrl(QStringLiteral("https://hotel.example.pl/instrukcja?a=1&b=2")), failed);
    }, 2000);
    EXPECT_FALSE(o.failure.has_value()) << o.what.toStdString();
    EXPECT_EQ(web.waitForUrls(), QStringList{QStringLiteral("https://hotel.example.pl/instrukcja?a=1&b=2")});
}
