// The database choice against a database on the Firebird server on loopback,
// where, unlike the embedded engine, the account's password is checked.
#include "connection/ui/TForm_WyborDB.h"

#include "core/ConnectionSettings.h"
#include "data/ConnectionAccount.h"
#include "data/base/IniFile.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"

#include "support/AccountFixture.h"
#include "support/NextModal.h"
#include "support/ServerDatabase.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using hv::test::ServerDatabase;

namespace {

QString serverUser() { return ServerDatabase::account().userName; }
QString serverPassword() { return ServerDatabase::account().password; }

class WyborDBServerTest : public hv::test::AccountFixture
{
protected:
    // The creating connection is closed before the form gets the file, so the tests reach the
    // database only through the form or a connection of their own. GTEST_SKIP and FAIL both return
    // from here, and gtest then leaves out the test body, so no test runs with an empty m_file.
    void SetUp() override
    {
        AccountFixture::SetUp();
        try {
            fb::Connection made;
            m_file = m_server.create(made, QStringLiteral("wdb"));
            made.close();
        } catch (const fb::Error &e) {
            if (ServerDatabase::skips(e))
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create a database on the server: " << e.message().toStdString();
        }
        // The provider offers no addresses, so the localhost that a test finds in the address list
        // cannot have come from it.
        form.setAddressProvider([] { return QStringList{}; });
        settings.remote = true;
        settings.host = QStringLiteral("localhost");
        settings.database = m_file;
    }

    // The handler is armed before execute(), because it has to run while the dialog is open. The
    // result is what execute() returned, and the check on modal.seen() catches a run in which no
    // dialog appeared and the handler's own checks were never made.
    bool run(std::function<void()> handle)
    {
        NextModal modal([&](QWidget *) {
            handle();
            // A handler that does not press OK leaves the dialog open. Cancelling it here lets
            // execute() return.
            if (form.isVisible())
                form.cancelButton()->click();
        });
        const bool kept = form.execute(settings, ini);
        EXPECT_TRUE(modal.seen());
        return kept;
    }
    void typeAccount(const QString &user, const QString &password)
    {
        // The button is clicked only while the panel is hidden, so a second call in the same
        // dialog does not click it again.
        if (!form.accessPanel()->isVisible())
            form.accessPanelButton()->click();
        form.userEdit()->setText(user);
        form.passwordEdit()->setText(password);
    }
    QString lastLine() const { return form.logBox()->document()->lastBlock().text(); }
    // The colour is read from the first fragment of the last line, so it means something only when
    // that line holds text.
    QColor lastColour() const
    {
        const QTextBlock b = form.logBox()->document()->lastBlock();
        return b.begin().fragment().charFormat().foreground().color();
    }

    ServerDatabase m_server;
    QString m_file;
    ConnectionSettings settings;
    IniFile ini;
    TForm_WyborDB form;
};

TEST_F(WyborDBServerTest, TheTypedAccountIsTestedAndKept)
{
    ScriptedPrompts prompts;
    // Eight random hex digits keep the password from matching a real one and make it a text that
    // can be searched for in the log.
    const QString wrong = QStringLiteral("zle-haslo-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString wrongLog;
    QColor wrongColour;
    QString rightLast;
    QColor rightColour;
    const bool kept = run([&] {
        EXPECT_EQ(form.addressList()->currentText(), "localhost");
        typeAccount(serverUser(), wrong);
        form.testButton()->click();
        // The log is copied before the second attempt, since the later checks need the state after
        // each click.
        wrongLog = form.logBox()->toPlainText();
        wrongColour = lastColour();

        typeAccount(serverUser(), serverPassword());
        form.testButton()->click();
        rightLast = lastLine();
        rightColour = lastColour();
        form.okButton()->click();
    });
    EXPECT_TRUE(wrongLog.startsWith(QStringLiteral("Baza danych:\nlocalhost:") + m_file)) << wrongLog.toStdString();
    EXPECT_TRUE(wrongLog.contains(QString::fromUtf8("Błąd połączenia:"))) << wrongLog.toStdString();
    EXPECT_EQ(wrongColour, TForm_WyborDB::maroon());
    EXPECT_FALSE(wrongLog.contains(wrong));
    EXPECT_EQ(rightLast, QString::fromUtf8("Połączenie: OK"));
    EXPECT_EQ(rightColour, TForm_WyborDB::green());

    // What the program connects with next time reaches the server.
    ASSERT_TRUE(kept);
    EXPECT_EQ(settings.databaseName(), QStringLiteral("localhost:") + m_file);
    // A fresh connection uses the name left in settings and the parameters from
    // connectionParameters(), so both halves of what the dialog kept are proved.
    fb::Connection next;
    EXPECT_NO_THROW(next.open(settings.databaseName(), connectParamsFromLines(connectionParameters())));
    next.close();
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(WyborDBServerTest, TheStoredAccountServesWhenNothingIsTyped)
{
    ScriptedPrompts prompts;
    // The account has to be on file before the dialog opens, as the handler types nothing.
    ASSERT_TRUE(writeConnectionFile(serverUser(), serverPassword()));
    QString stored;
    QString restored;
    run([&] {
        form.testButton()->click();
        stored = lastLine();
        // Forgetting it leaves the stock password of the installation, which the server refuses.
        form.restoreButton()->click();
        form.testButton()->click();
        restored = form.logBox()->toPlainText();
    });
    EXPECT_EQ(stored, QString::fromUtf8("Połączenie: OK"));
    // Where the server's account itself has the stock password, forgetting the stored one changes
    // nothing, so a refusal is expected only when the two differ.
    if (serverPassword() != stock()) {
        EXPECT_TRUE(restored.contains(QString::fromUtf8("Błąd połączenia:"))) << restored.toStdString();
    }
}

} // namespace
