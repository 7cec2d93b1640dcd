#pragma once

#include "data/UnitOfWork.h"
#include "parameters/ParameterValues.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hv {

class KsefPage;
class TForm_EdycjaPowiadomienia;

// "Parametry  (wspólne)": the settings all workstations share through
// PARAMETRY and the notification switches. The window works in one unit of
// work from opening until it closes: the switches and the notification
// editor's saves stay pending in it, OK writes what was changed and commits
// everything at once, any other closing rolls it all back.
class TForm_Parametry : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Parametry(QWidget *parent = nullptr);
    ~TForm_Parametry() override;

    static QString caption() { return QStringLiteral("Parametry  (wspólne)"); }

    // Opens on the page named pageName (object name or caption; the first page
    // when empty or unknown), modally. True when the changes were saved with OK.
    bool Open(const QString &pageName = QString());

    bool isModified() const { return m_modified; }
    // The values as the fields hold them now.
    parameters::ParameterValues editedValues() const;
    QString currentPageName() const;

    QTreeWidget *tree() const { return m_tree; }
    QLabel *captionBar() const { return m_captionBar; }
    QPlainTextEdit *nameEdit() const { return m_name; }
    QPlainTextEdit *addressEdit() const { return m_address; }
    QLineEdit *nipEdit() const { return m_nip; }
    QTableWidget *notificationGrid() const { return m_grid; }
    QLineEdit *nazwa1Edit() const { return m_nazwa1; }
    QLineEdit *nazwa2Edit() const { return m_nazwa2; }
    QToolButton *nazwa1Button() const { return m_nazwa1Button; }
    QToolButton *nazwa2Button() const { return m_nazwa2Button; }
    QLineEdit *formatNumeruEdit() const { return m_formatNumeru; }
    QLineEdit *formatProformaEdit() const { return m_formatProforma; }
    QLineEdit *formatKorektyEdit() const { return m_formatKorekty; }
    QSpinBox *correctionCounterEdit() const { return m_correctionCounter; }
    QToolButton *formatNumeruButton() const { return m_formatNumeruButton; }
    QToolButton *formatProformaButton() const { return m_formatProformaButton; }
    QMenu *lineNameMenu() const { return m_lineNameMenu; }
    QMenu *patternMenu() const { return m_patternMenu; }
    QComboBox *yearCombo() const { return m_year; }
    QSpinBox *invoiceCounterEdit() const { return m_invoiceCounter; }
    QSpinBox *proformaCounterEdit() const { return m_proformaCounter; }
    QPlainTextEdit *paymentMethodsEdit() const { return m_sposobyZaplaty; }
    QPlainTextEdit *noteEdit() const { return m_dopisek; }
    QComboBox *printAsCombo() const { return m_drukujJako; }
    KsefPage *ksefPage() const { return m_ksefPage; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The notification editor (made at first use).
    TForm_EdycjaPowiadomienia *notificationEditor();

    // Opens the notification editor on the grid's row, as a double click or its "Edytuj" does.
    void editNotification(int row);

    static constexpr int kMemoLength = 250;

public slots:
    void done(int result) override;
    void reject() override;

private:
    void createLayout();
    QWidget *createPropertyPage();
    QWidget *createNotificationPage();
    QWidget *createReservationPage();
    QWidget *createInvoicePage();
    QWidget *createOtherPage();
    void addPage(const QString &caption, QWidget *page);
    QMenu *createLineNameMenu();
    QMenu *createPatternMenu();
    QToolButton *menuButton(const char *name, QLineEdit *field, QMenu *menu);
    void showPlaceholderMenu(QToolButton *button, QLineEdit *field, QMenu *menu);
    void appendToField(const QString &placeholder);
    void restoreDefaultPattern();
    void limitLength(QPlainTextEdit *memo);

    bool load();
    void fillNotifications();
    void fillFields(const parameters::ParameterValues &v);
    void fillYears(int currentYear);
    void onYearChosen();
    // Reads the counters of the year chosen; keepTyped keeps a typed value
    // over a counter the database still holds as it was shown.
    void reloadCounters(bool keepTyped);
    void onNotificationTicked(int row, int column);
    void selectPage(const QString &pageName);
    void onCurrentNodeChanged(QTreeWidgetItem *current);
    void markModified();
    void onOk();
    void onCancel();
    // False (the user told) when the save was refused; the window stays open.
    bool save();

    std::optional<UnitOfWork> m_unit;
    parameters::ParameterValues m_shown;
    bool m_modified = false;
    bool m_filling = false;

    QTreeWidget *m_tree = nullptr;
    QLabel *m_captionBar = nullptr;
    QStackedWidget *m_pages = nullptr;

    QPlainTextEdit *m_name = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_nip = nullptr;
    QLineEdit *m_www = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_town = nullptr;

    QTableWidget *m_grid = nullptr;
    QPointer<TForm_EdycjaPowiadomienia> m_editor;

    QLineEdit *m_nazwa1 = nullptr;
    QLineEdit *m_nazwa2 = nullptr;
    QLineEdit *m_pkwiu = nullptr;
    QToolButton *m_nazwa1Button = nullptr;
    QToolButton *m_nazwa2Button = nullptr;
    QSpinBox *m_maxRabat = nullptr;
    QSpinBox *m_pplataProc = nullptr;
    QComboBox *m_pplataZaokr = nullptr;

    QLineEdit *m_formatNumeru = nullptr;
    QLineEdit *m_formatProforma = nullptr;
    QLineEdit *m_formatKorekty = nullptr;
    QToolButton *m_formatKorektyButton = nullptr;
    QSpinBox *m_correctionCounter = nullptr;
    QToolButton *m_formatNumeruButton = nullptr;
    QToolButton *m_formatProformaButton = nullptr;
    QComboBox *m_year = nullptr;
    QSpinBox *m_invoiceCounter = nullptr;
    QSpinBox *m_proformaCounter = nullptr;
    QSpinBox *m_terminDni = nullptr;
    QLineEdit *m_waluta = nullptr;
    QPlainTextEdit *m_sposobyZaplaty = nullptr;
    QLineEdit *m_tekstZaplacono = nullptr;
    QLineEdit *m_tekstNiezaplac = nullptr;
    QPlainTextEdit *m_dopisek = nullptr;
    QComboBox *m_drukujJako = nullptr;

    KsefPage *m_ksefPage = nullptr;

    QSpinBox *m_clientMaxRabat = nullptr;
    QCheckBox *m_autoNieposprz = nullptr;

    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    QMenu *m_lineNameMenu = nullptr;
    QMenu *m_patternMenu = nullptr;
    QPointer<QLineEdit> m_menuTarget;     // the field the open menu appends to
    QPointer<QToolButton> m_menuButton;   // released shortly after the menu closes
    QTimer m_buttonRelease;
};

} // namespace hv
