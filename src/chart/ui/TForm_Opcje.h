#pragma once

#include "chart/ChartSettings.h"
#include "ui/SingleInstance.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace hv {

class ChartRange;

// "Opcje  (indywidualne)": this workstation's chart options. A tree of option
// pages on the left, the chosen page on the right under a bar with the node's
// path. It edits the chart's display settings and the days before and after
// of the individual range; the main window writes them to the settings file
// afterwards.
class TForm_Opcje : public QDialog, public SingleInstance<TForm_Opcje>
{
    Q_OBJECT

public:
    static QString caption() { return QStringLiteral("Opcje  (indywidualne)"); }
    // The one page and its node.
    static QString chartPageName() { return QStringLiteral("Grafik"); }
    // Background of the selected node while the tree has the focus / otherwise.
    static QColor focusedSelection() { return QColor(0xA6, 0xCA, 0xF0); }
    static QColor unfocusedSelection() { return QColor(0xCC, 0xCC, 0xCC); }

    // With the main window as parent the window edits its chart settings and range.
    explicit TForm_Opcje(QWidget *parent = nullptr);
    ~TForm_Opcje() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // What the window edits (the main window's unless set here). Without
    // settings the window shows the defaults and "OK" writes only the range.
    void setChartSettings(ChartSettings *settings) { m_settings = settings; }
    ChartSettings *chartSettings() const { return m_settings; }
    void setChartRange(ChartRange *range) { m_range = range; }
    ChartRange *chartRange() const { return m_range; }

    // Selects the node whose page is named pageName (the first page when none
    // is), shows the window modally and returns whether the values were
    // written ("OK", or "Tak" to the closing question).
    bool Show(const QString &pageName = QString());

    bool isModified() const { return m_modified; }
    // The page shown and the path in the caption bar.
    QString currentPageName() const;
    QString captionBarText() const;
    // The path of a node: parent captions joined with " >> ".
    static QString nodePath(const QTreeWidgetItem *item);

    // Controls, for the chart and for tests.
    QTreeWidget *tree() const { return m_tree; }
    QLabel *captionBar() const { return m_captionBar; }
    QSpinBox *daysBeforeEdit() const { return m_daysBefore; }
    QSpinBox *daysAfterEdit() const { return m_daysAfter; }
    QCheckBox *resizeRowsCheck() const { return m_skalujWiersze; }
    QCheckBox *resizeColumnsCheck() const { return m_skalujKolumny; }
    QCheckBox *placesCheck() const { return m_pokazIloscMiejsc; }
    QCheckBox *inactiveRoomsCheck() const { return m_pokazPokojeNAktyw; }
    QCheckBox *iconsCheck() const { return m_pokazIkonyRezerw; }
    QWidget *iconsGroup() const { return m_iconsGroup; }
    QButtonGroup *iconsChoice() const { return m_iconsChoice; }
    QCheckBox *descriptionsCheck() const { return m_pokazOpisyRezerw; }
    QWidget *descriptionsGroup() const { return m_descriptionsGroup; }
    QButtonGroup *descriptionsChoice() const { return m_descriptionsChoice; }
    QComboBox *infoChoice() const { return m_qInfoRezerwacji; }
    QCheckBox *cleaningCheck() const { return m_pokazStatSprzata; }
    QLabel *cleaningPictureLabel() const { return m_cleaningPicture; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    // The values were written into the settings and the range: the chart
    // applies what takes effect without a reload (resizing permissions).
    void settingsWritten();

public slots:
    // Closing by the close box or Esc asks about unsaved changes.
    void reject() override;

private:
    void createLayout();
    QWidget *createChartPage();
    void addPage(QTreeWidgetItem *parentNode, const QString &caption, QWidget *page);
    void selectPage(const QString &pageName);
    void onCurrentNodeChanged(QTreeWidgetItem *current);
    void readValues();
    void writeValues();
    void markModified();
    void updateEnabling();
    void onOk();
    void onCancel();

    ChartSettings *m_settings = nullptr;
    ChartRange *m_range = nullptr;
    bool m_modified = false;
    bool m_loading = false;

    QTreeWidget *m_tree = nullptr;
    QLabel *m_captionBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    QHash<QTreeWidgetItem *, QWidget *> m_pageOf;

    QSpinBox *m_daysBefore = nullptr;
    QSpinBox *m_daysAfter = nullptr;
    QCheckBox *m_skalujWiersze = nullptr;
    QCheckBox *m_skalujKolumny = nullptr;
    QCheckBox *m_pokazIloscMiejsc = nullptr;
    QCheckBox *m_pokazPokojeNAktyw = nullptr;
    QCheckBox *m_pokazIkonyRezerw = nullptr;
    QWidget *m_iconsGroup = nullptr;
    QButtonGroup *m_iconsChoice = nullptr;
    QCheckBox *m_pokazOpisyRezerw = nullptr;
    QWidget *m_descriptionsGroup = nullptr;
    QButtonGroup *m_descriptionsChoice = nullptr;
    QComboBox *m_qInfoRezerwacji = nullptr;
    QCheckBox *m_pokazStatSprzata = nullptr;
    QLabel *m_cleaningPicture = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace hv
