#pragma once

#include "data/Money.h"
#include "reservations/NewReservationRequest.h"
#include "ui/SingleInstance.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace hv {

class ReservationEdit;
class ReservationLinesModel;

// The reservation editor ("Edycja Rezerwacji nr:  …"): one booking with its
// room lines, edited in a transaction of its own that "OK" commits and closing
// rolls back. Created once at start-up (main() makes it with the main window as
// parent) and shown modally by:
//
//   // New booking from the chart or the reservation list: asks for the client
//   // first (clients window in choose mode); 0 when none was chosen, else the
//   // booking's ID (saved() tells whether "OK" went through; a booking that was
//   // never saved does not exist once the window is closed).
//   qint64 id = TForm_Rezerwacja::instance()->NewBooking(roomIds, arrival, departure);
//   qint64 id = TForm_Rezerwacja::instance()->NewBooking(range.newReservationRequest());
//
//   // Existing booking; returns whether it was saved at least once.
//   bool saved = TForm_Rezerwacja::instance()->EditBooking(bookingId);
//
// The caller reloads what it shows afterwards (the chart with the booking
// selected, a list on the same booking). Both calls return at once, showing
// nothing, when there is no connection.
class TForm_Rezerwacja : public QDialog, public SingleInstance<TForm_Rezerwacja>
{
    Q_OBJECT

public:
    // Columns of the lines grid.
    enum Column {
        ColNumer,
        ColStandard,
        ColData1,
        ColData2,
        ColDni,
        ColMiejsc,
        ColOsob,
        ColWyliczone,
        ColRabat,
        ColNetto,
        ColStawkaVat,
        ColKwotaVat,
        ColBrutto,
        ColMeldunek,
        ColumnCount
    };
    // Columns of the totals row, its label first.
    enum TotalsColumn { TotLabel, TotNetto, TotBrutto, TotPrzedplata, TotColumnCount };

    explicit TForm_Rezerwacja(QWidget *parent = nullptr);
    ~TForm_Rezerwacja() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    qint64 NewBooking(const QList<qint64> &roomIds, const QDate &arrival, const QDate &departure);
    qint64 NewBooking(const NewReservationRequest &request);
    bool EditBooking(qint64 bookingId);

    // Whether "OK" committed during the last showing.
    bool saved() const { return m_saved; }

    // --- the open editor (tests drive these while the window is shown) ------
    ReservationEdit &edit() const { return *m_edit; }   // only while shown
    bool isModified() const;
    QString notificationCode() const { return m_notifyCode; }

    QTableView *linesView() const { return m_lines; }
    ReservationLinesModel *linesModel() const { return m_model; }
    QTableWidget *totalsGrid() const { return m_totals; }
    QCheckBox *emailCheck() const { return m_email; }
    QLineEdit *notesEdit() const { return m_notesEdit; }   // "Uwagi:", the booking's notes
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *clientLabel(const QString &name) const;   // "Id", "Nazwisko", "Rabat", "Adres", "Opis", "Email"
    QPushButton *changeClientButton() const { return m_changeClient; }
    QAction *action(const QString &name) const;       // "aDodaj", "aUsun", "aPrzelicz1"…"aPrzelicz4", "aOk", "aAnuluj"

    // The note of a lines-grid cell (empty when none).
    QString cellNote(int row, int column) const;
    // The texts of the totals row.
    QString totalText(TotalsColumn column) const;
    // Types text into a totals cell, as the in-place editor would commit it.
    void setTotalText(TotalsColumn column, const QString &text);

    // The cell buttons of the lines grid.
    void chooseRoom(int row);          // "···" of "Numer"
    void openCalculator(int row);      // "Wyliczone"
    QMenu *checkInMenu(int row);       // "Meldunek": the menu, its current state checked (not shown)
    void showCheckInMenu(int row);     // pops the menu up at the cell
    void setCheckIn(int row, const QString &code);

    // The actions' work, for the buttons and for tests.
    void addLine();
    void deleteLine();
    void recompute(int mode);          // 1 "Przelicz" … 4 "Ustaw rabat maksymalny"
    void changeClient();
    // "OK": locks the booking's rooms, checks conflicts, saves and commits.
    // False when nothing was saved (the window then stays open).
    bool save();

    // Called by the lines model after a cell edit: the follow-up rule of the column.
    bool applyEdit(int row, int column, const QVariant &value);

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openEditor(qint64 bookingId, qint64 clientId, const QList<qint64> &roomIds);
    void createActions();
    void createLayout();
    // The parts of the layout, top to bottom.
    QToolBar *createToolBar();
    QLayout *createNotesRow();
    QWidget *createRoomsPage(QWidget *parent);
    QTableWidget *createTotals(QWidget *parent);
    QWidget *createClientPage(QWidget *parent);
    QLayout *createButtonsRow();
    void createCheckInMenu();
    // Column widths of the lines and the totals from the font.
    void fitColumns();
    void showClient();
    void refreshAll();
    void refreshTotals(bool keepPrepayment = false);
    void updateActions();
    void updateCaption();
    void runChecks(bool balloons, int onlyRow = -1, int onlyColumn = -1);
    void setNote(int row, int column, const QString &note, bool balloon);
    void balloonAt(int row, int column, const QString &text);
    void setModified(bool modified);
    void closeEditor();
    bool askToSaveOnClose();
    void onTotalChanged(int row, int column);
    // Writes the model's totals into the totals row.
    void showTotals();
    int currentRow() const;
    void selectRow(int row);
    // Runs work, reporting a failure under tag; false when it failed.
    template <typename F>
    bool guarded(const char *tag, F work);
    // The connection under the edit was lost: opens it again and posts the
    // edit into a new transaction; false (the user told) when it cannot.
    bool restoreLostEdit();
    bool connectionGone() const;
    void tellConnectionLost(const QString &message);

    std::unique_ptr<ReservationEdit> m_edit;
    ReservationLinesModel *m_model = nullptr;
    QTableView *m_lines = nullptr;
    QTableWidget *m_totals = nullptr;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_email = nullptr;
    QLineEdit *m_notesEdit = nullptr;
    QPushButton *m_changeClient = nullptr;
    QHash<QString, QLabel *> m_clientLabels;
    QHash<QString, QAction *> m_actions;
    QMenu *m_checkInMenu = nullptr;
    QHash<QPair<qint64, int>, QString> m_notes;   // (line ID, column) -> note

    QString m_notifyCode;
    QDate m_arrival;
    QDate m_departure;
    bool m_updatingTotals = false;
    bool m_saved = false;
    bool m_lastSaveBusy = false;               // the last "OK" met a room another workstation was saving
    bool m_lastSaveLost = false;               // the last "OK" met a lost connection: the typed values wait here
    bool m_saving = false;
    bool m_reposted = false;                   // the edit was posted again after a lost connection
    bool m_closing = false;
};

} // namespace hv
