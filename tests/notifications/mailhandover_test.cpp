#include "notifications/MailHandOver.h"
#include "support/MailCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::MailCapture;
using hv::test::parseMailto;

TEST(MailAddress, OnlyOnePlainAddressPasses)
{
    struct Case { QString text; QString checked; };
    // An empty result means refused. The first four rows pass: surrounding white space is trimmed,
    // plus signs and apostrophes stay, and an international domain is turned into its ASCII form.
    // The rest are refused, among them whatever could add a recipient or a field: separators, line
    // breaks, percent escapes and a ready-made mailto prefix.
    const std::vector<Case> cases{
        {"jan.kowalski@example.com", "jan.kowalski@example.com"},
        {"  jan+rez@poczta.example.pl \n", "jan+rez@poczta.example.pl"},
        {"o'brien@example.ie", "o'brien@example.ie"},
        {"info@bücher.de", "info@xn--bcher-kva.de"},
        {"", ""},
        {"jan", ""},
        {"@example.com", ""},
        {"jan@", ""},
        {"jan@localhost", ""},
        {"jan@@example.com", ""},
        {"mailto:jan@example.com", ""},
        {"jan@example.com?cc=evil@example.org", ""},
        {"jan@example.com&bcc=evil@example.org", ""},
        {"jan@example.com,evil@example.org", ""},
        {"jan@example.com;evil@example.org", ""},
        {"jan@example.com\nBcc: evil@example.org", ""},
        {"jan@example.com%0Abcc=evil@example.org", ""},
        {"jan%40example.com@example.org", ""},
        {"jan#x@example.com", ""},
        {"Jan Kowalski <jan@example.com>", ""},
        {"\"jan\"@example.com", ""},
        {"jan..k@example.com", ""},
        {"jan@-example.com", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(checkedMailAddress(c.text), c.checked);
    }
}

TEST(MailtoUrl, EncodesEverythingButTheAddress)
{
    MailMessage m{QStringLiteral("jan@example.com"), QStringLiteral("Rezerwacja 5/1 & ?x=1"),
                  QStringLiteral("Dzień dobry,\nC:\\nowy \\c 100%")};
    // A space becomes %20 and not a plus sign, which mail programs may show literally. "/", "&",
    // "?" and "=" are escaped so that they cannot split the URL, "ń" becomes its two UTF-8 bytes
    // %C5%84, and a line feed becomes %0D%0A.
    EXPECT_EQ(mailtoUrl(m), QStringLiteral("mailto:jan@example.com?subject=Rezerwacja%205%2F1%20%26%20%3Fx%3D1"
                                           "&body=Dzie%C5%84%20dobry%2C%0D%0AC%3A%5Cnowy%20%5Cc%20100%25"));
    // Empty parts are left out altogether, so no bare question mark follows the address.
    EXPECT_EQ(mailtoUrl({QStringLiteral("jan@example.com"), {}, {}}), QStringLiteral("mailto:jan@example.com"));
    // A refused address gives no URL at all, not one with the address shortened.
    EXPECT_EQ(mailtoUrl({QStringLiteral("jan@example.com?bcc=x@y.pl"), QStringLiteral("a"), {}}), QString());
}

// The real opener with a handler of our own: what the mail program is given.
TEST(MailHandOverReal, TheMailProgramGetsRecipientSubjectAndBodyUnchanged)
{
    MailCapture capture;
    ASSERT_TRUE(capture.isValid());
    // Chosen to upset careless quoting: "&" and "?cc=" in the subject, backslash sequences, a
    // percent sign, double quotes, Polish letters and a no-break space.
    const MailMessage m{QStringLiteral("jan.kowalski@example.com"),
                        QStringLiteral("Potwierdzenie rezerwacji nr 57/14.03.2025 & ?cc=x@y.pl"),
                        QStringLiteral("Dzień dobry,\nzażółć gęślą jaźń\nPlik: C:\\nowy\\raport \\c dalej\n"
                                       "Kwota: 1\u00A0234,50 zł; 100% & \"cudzysłów\"")};
    MailHandOver handOver;
    ASSERT_EQ(handOver.open(m), MailHandOver::Result::Opened) << handOver.error().toStdString();
    const QStringList args = capture.waitForUrls();
    // Exactly one argument: spaces and quotes in the message must not split the URL on the way.
    ASSERT_EQ(args.size(), 1) << args.join('\n').toStdString();
    const auto parts = parseMailto(args.front());
    EXPECT_EQ(parts.to, m.to);
    EXPECT_EQ(parts.subject, m.subject);
    // Line breaks travel as CR LF.
    EXPECT_EQ(parts.body, QString(m.body).replace(QLatin1String("\n"), QLatin1String("\r\n")));
    // The "?cc=" written in the subject has to stay text and not arrive as a copy recipient.
    EXPECT_TRUE(parts.otherFields.isEmpty()) << parts.otherFields.join(' ').toStdString();
}

TEST(MailHandOverReal, AHostileAddressReachesNoMailProgram)
{
    MailCapture capture;
    ASSERT_TRUE(capture.isValid());
    MailHandOver handOver;
    for (const QString &to : {QStringLiteral("jan@example.com?bcc=evil@example.org"),
                              QStringLiteral("jan@example.com\nBcc: evil@example.org"),
                              QStringLiteral("mailto:jan@example.com&to=evil@example.org")}) {
        SCOPED_TRACE(to.toStdString());
        EXPECT_EQ(handOver.open({to, QStringLiteral("Temat"), QStringLiteral("Treść")}),
                  MailHandOver::Result::BadAddress);
        // The message names the address, so the user can see which one was refused.
        EXPECT_TRUE(handOver.error().contains(to));
    }
    // Checked once after the loop, with a short wait, so that a late start caused by any of the
    // three addresses would still be noticed.
    EXPECT_FALSE(capture.handlerRan(300));
}

TEST(MailHandOverReal, NoMailProgramIsToldApart)
{
    // The address is valid here, so the failure can only come from the missing handler and must
    // have a result of its own.
    MailCapture capture(false);
    ASSERT_TRUE(capture.isValid());
    MailHandOver handOver;
    EXPECT_EQ(handOver.open({QStringLiteral("jan@example.com"), QStringLiteral("Temat"), QStringLiteral("Treść")}),
              MailHandOver::Result::NoMailProgram);
    EXPECT_FALSE(handOver.error().isEmpty());

    // Here the opener program itself does not exist. The result is the same, but the error names
    // the program that could not be started.
    MailHandOver missing(QStringLiteral("/nonexistent/hv-xdg-email"));
    EXPECT_EQ(missing.open({QStringLiteral("jan@example.com"), {}, {}}), MailHandOver::Result::NoMailProgram);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("hv-xdg-email")));
}

TEST(MailHandOverReal, AnApostropheInTheAddressArrivesIntact)
{
    MailCapture capture;
    ASSERT_TRUE(capture.isValid());
    MailHandOver handOver;
    // An apostrophe is legal in an address but also a quote character in shells, so it is tried in
    // both the address and the subject.
    ASSERT_EQ(handOver.open({QStringLiteral("o'brien@example.ie"), QStringLiteral("It's"), {}}),
              MailHandOver::Result::Opened) << handOver.error().toStdString();
    const QStringList args = capture.waitForUrls();
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(parseMailto(args.front()).to, QStringLiteral("o'brien@example.ie"));
    EXPECT_EQ(parseMailto(args.front()).subject, QStringLiteral("It's"));
}

// An opener that runs the mail program in the foreground (a desktop without
// its own opener) is not waited for to its end nor stopped: the message is open.
TEST(MailHandOverReal, AMailProgramOpenInTheForegroundIsOpenedAndLeftRunning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opener = dir.filePath(QStringLiteral("opener.sh"));
    const QString seen = dir.filePath(QStringLiteral("seen.txt"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\nexec sleep 30\n").arg(seen).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    MailHandOver handOver(opener, 300);
    EXPECT_EQ(handOver.open({QStringLiteral("jan@example.com"), QStringLiteral("Temat"), {}}),
              MailHandOver::Result::Opened) << handOver.error().toStdString();
    EXPECT_TRUE(handOver.error().isEmpty());
    QFile got(seen);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll().trimmed(), QByteArray("mailto:jan@example.com?subject=Temat"));
    const QList<QProcess *> running = QCoreApplication::instance()->findChildren<QProcess *>();
    ASSERT_EQ(running.size(), 1) << "still open for the user";
    EXPECT_EQ(running.front()->state(), QProcess::Running);
    running.front()->kill();
    running.front()->waitForFinished();
    delete running.front();
}
