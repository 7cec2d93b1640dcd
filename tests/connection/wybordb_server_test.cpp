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
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString serverUser() { return env("HV_TEST_FB_USER", QStringLiteral("SYSDBA")); }
QString serverPassword() { return env("HV_TEST_FB_PASSWORD", QStringLiteral("masterkey")); }

class WyborDBServerTest : public hv::test::AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        QString dir = qEnvironmentVariable("HV_TEST_FB_DIR");
        if (dir.isEmpty()) {
            m_tempDir = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(m_tempDir->isValid());
            dir = m_tempDir->path();
            // The server may run as another user: it must be able to write here.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        }
        m_file = QDir(dir).filePath(QStringLiteral("wdb_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
        fb::ConnectParams account;
        account.userName = serverUser();
        account.password = serverPassword();
        try {
            fb::Connection made;
            made.create(QStringLiteral("localhost:") + m_file, account);
            made.close();
        } catch (const fb::Error &e) {
            const bool required = qEnvironmentVariable("HV_TEST_REQUIRE_SERVER") == QLatin1String("1");
            if (e.kind() == fb::ErrorKind::Unavailable && !required)
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create " << m_file.toStdString() << ": " << e.message().toStdString();
        }
        form.setAddressProvider([] { return QStringList{}; });
        settings.remote = true;
        settings.host = QStringLiteral("localhost");
        settings.database = m_file;
    }
    void TearDown() override
    {
        if (!m_file.isEmpty())
            QFile::remove(m_file);
        AccountFixture::TearDown();
    }

    bool run(std::function<void()> handle)
    {
        NextModal modal([&](QWidget *) {
            handle();
            if (form.isVisible())
                form.cancelButton()->click();
        });
        const bool kept = form.execute(settings, ini);
        EXPECT_TRUE(modal.seen());
        return kept;
    }
    void typeAccount(const QString &user, const QString &password)
    {
        if (!form.accessPanel()->isVisible())
            form.accessPanelButton()->click();
        form.userEdit()->setText(user);
        form.passwordEdit()->setText(password);
    }
    QString lastLine() const { return form.logBox()->document()->lastBlock().text(); }
    QColor lastColour() const
    {
        const QTextBlock b = form.logBox()->document()->lastBlock();
        return b.begin().fragment().charFormat().foreground().color();
    }

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_file;
    ConnectionSettings settings;
    IniFile ini;
    TForm_WyborDB form;
};

TEST_F(WyborDBServerTest, TheTypedAccountIsTestedAndKept)
{
    ScriptedPrompts prompts;
    const QString wrong = QStringLiteral("zle-haslo-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString wrongLog;
    QColor wrongColour;
    QString rightLast;
    QColor rightColour;
    const bool kept = run([&] {
        EXPECT_EQ(form.addressList()->currentText(), "localhost");
        typeAccount(serverUser(), wrong);
        form.testButton()->click();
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
    fb::Connection next;
    EXPECT_NO_THROW(next.open(settings.databaseName(), connectParamsFromLines(connectionParameters())));
    next.close();
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(WyborDBServerTest, TheStoredAccountServesWhenNothingIsTyped)
{
    ScriptedPrompts prompts;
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
    if (serverPassword() != stock()) {
        EXPECT_TRUE(restored.contains(QString::fromUtf8("Błąd połączenia:"))) << restored.toStdString();
    }
}

} // namespace
