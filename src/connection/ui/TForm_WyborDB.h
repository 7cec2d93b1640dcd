#pragma once

#include "connection/DatabaseChoice.h"
#include "ui/SingleInstance.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class QWidget;

namespace hv {

class IniFile;
struct ConnectionSettings;

// "Wybór Bazy Danych": a local database file or one on a server, chosen from
// the recent lists of the settings file, the account kept in params.cd, and a
// connection test before keeping the choice.
class TForm_WyborDB : public QDialog, public SingleInstance<TForm_WyborDB>
{
    Q_OBJECT

public:
    static QString caption() { return QStringLiteral("Wybór Bazy Danych"); }
    static QString fileFilter() { return QStringLiteral("Pliki FDB (*.FDB *.fdb);;Wszystkie pliki (*)"); }
    // Colours of the test log.
    static QColor navy() { return QColor(0x00, 0x00, 0x80); }
    static QColor green() { return QColor(0x00, 0x80, 0x00); }
    static QColor red() { return QColor(0xFF, 0x00, 0x00); }
    static QColor maroon() { return QColor(0x80, 0x00, 0x00); }

    explicit TForm_WyborDB(QWidget *parent = nullptr);
    ~TForm_WyborDB() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally over settings (the "FB" section's values) and
    // ini (the recent lists); true when the choice was kept, settings and
    // ini changed then (the caller writes the file).
    bool execute(ConnectionSettings &settings, IniFile &ini);

    // The current account's "name=value" lines (default: those of params.cd
    // or the defaults); read once each time the window opens, when first needed.
    void setConnectionLinesProvider(std::function<QStringList()> provider);
    // This computer's IPv4 addresses (default: resolved from the host name).
    void setAddressProvider(std::function<QStringList()> provider);

    // Keeps the choice as "OK" does, without closing. Throws std::runtime_error
    // when params.cd cannot be deleted or written (the program's last-resort
    // handler reports it and the window stays open).
    void keep();
    // The connection test of the button.
    void testConnection();

    bool isModified() const { return m_modified; }
    bool isRestoring() const { return m_restore; }
    bool isAccessPanelExpanded() const;
    const QStringList &ownAddresses() const { return m_ownAddresses; }

    // What the window would keep now.
    DatabaseChoice choice() const;

    QComboBox *serverKindList() const { return m_serverKind; }
    QComboBox *addressList() const { return m_address; }
    QComboBox *databaseList() const { return m_database; }
    QPushButton *fileButton() const { return m_fileButton; }
    QPushButton *testButton() const { return m_testButton; }
    QTextEdit *logBox() const { return m_log; }
    QToolButton *accessPanelButton() const { return m_accessToggle; }
    QWidget *accessPanel() const { return m_accessPanel; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *showCheck() const { return m_show; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    // Esc and the close box: asks about unsaved changes.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLayout();
    void prepare();
    void fillList(QComboBox *list, const QStringList &items);
    QStringList listItems(const QComboBox *list) const;
    void onChanged();
    void updateRestoreButton();
    void onFileButton();
    void onRestore();
    void onShowToggled(bool show);
    void setAccessPanelExpanded(bool expanded);
    void writeLog(const QString &line, const QColor &colour);
    const QStringList &currentLines();
    void onOk();
    void onCancel();

    ConnectionSettings *m_settings = nullptr;
    IniFile *m_ini = nullptr;
    std::function<QStringList()> m_linesProvider;
    std::function<QStringList()> m_addressProvider;
    std::optional<QStringList> m_currentLines;
    QStringList m_ownAddresses;
    bool m_modified = false;
    bool m_restore = false;
    bool m_loading = false;
    bool m_kept = false;

    QComboBox *m_serverKind = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_database = nullptr;
    QPushButton *m_fileButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QTextEdit *m_log = nullptr;
    QToolButton *m_accessToggle = nullptr;
    QWidget *m_accessPanel = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_show = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace hv
