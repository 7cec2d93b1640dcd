#pragma once

#include "core/SettingsParticipant.h"
#include "documents/report/PageModel.h"
#include "documents/report/ReportTemplate.h"
#include "documents/report/TextExpander.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace hv {

class MainFrame;
class ReportPreview;
struct PrintSelection;

// The print window ("Podgląd Wydruku"): the preview of a report built from a
// template, printing it with the choices of the left panel and exporting it
// to PDF.
class TForm_Drukuj : public QDialog, public SettingsParticipant
{
    Q_OBJECT
public:
    explicit TForm_Drukuj(QWidget *parent = nullptr);
    ~TForm_Drukuj() override;

    // The program run's one print window (a child of the main window when there is one, else of the caller's top window).
    static TForm_Drukuj &instance(QWidget *caller);

    // Loads "Reports/" + templateFileName(templateName) from the program folder (AppPaths::programFolder()), builds the
    // pages from the sources on this thread (wait cursor, a progress display with a way to cancel, through
    // ReportSources::progress) and shows the window modally; returns the dialog result. A missing template opens the window
    // with no pages; an unreadable or broken one throws hv::report::TemplateError before the window shows (the caller
    // reports it with its own tag). Prepared pages are discarded when the window closes. The program's printouts come
    // here through openPrintout (PrintoutWindow.h), which answers their variables.
    int Open(const QString &templateName, const hv::report::ReportSources &sources,
             const QHash<QString, QImage> &pictures = {});

    // Settings section "Drukuj" and the window's placement.
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;
    static QString settingsSection() { return QStringLiteral("Drukuj"); }
    static QString placementSection() { return QStringLiteral("TForm_Drukuj"); }

    // The name print jobs get; empty: the document's name. Tests tell their jobs apart by it.
    void setJobTitle(const QString &title) { m_jobTitle = title; }
    // Where the drop-down's printers and the system's current one come from;
    // the system's unless replaced (tests).
    void setPrinterSource(std::function<QStringList()> names, std::function<QString()> current)
    {
        m_printerNames = std::move(names);
        m_currentPrinter = std::move(current);
    }
    // Opens an exported file; the desktop's viewer unless replaced (tests).
    void setFileOpener(std::function<void(const QString &path)> opener) { m_openFile = std::move(opener); }
    // The desktop's viewer through xdg-open; when it cannot open the file the
    // user is told so, naming the file (a moment after the window closed).
    static std::function<void(const QString &path)> desktopFileOpener();

    // What the window shows, for tests and the main window.
    const report::PreparedReport &prepared() const { return m_report; }
    QString reportName() const { return m_reportName; }
    // The document's name: the template's title as printed, else the template's name.
    QString documentName() const { return m_report.title.isEmpty() ? m_reportName : m_report.title; }
    // The file name "Eksport do PDF" proposes.
    QString proposedPdfName() const { return m_pdfName; }
    ReportPreview *preview() const { return m_preview; }
    QComboBox *printerBox() const { return m_printer; }
    QSpinBox *copiesBox() const { return m_copies; }
    QCheckBox *collateBox() const { return m_collate; }
    QRadioButton *allPagesOption() const { return m_allPages; }
    QRadioButton *rangeOption() const { return m_rangeOption; }
    QLineEdit *rangeField() const { return m_range; }
    QComboBox *subsetBox() const { return m_subset; }
    QCheckBox *reverseBox() const { return m_reverse; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *exportButton() const { return m_export; }
    QCheckBox *openAfterExportBox() const { return m_openAfter; }
    QSlider *pageSlider() const { return m_pageSlider; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QLabel *zoomLabel() const { return m_zoomLabel; }
    QToolButton *wholePageButton() const { return m_wholePage; }
    QToolButton *pageWidthButton() const { return m_pageWidth; }
    QSlider *zoomSlider() const { return m_zoomSlider; }

    // The print choices as the panel holds them.
    PrintSelection selection() const;

public slots:
    void print();        // "Drukuj"
    void exportPdf();    // "Eksport do PDF"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    QWidget *createChoices();
    QWidget *createPreviewBar();
    void resetChoices();
    void fillPrinters();
    void applySavedZoom();
    void showPageState();
    void showZoomState();
    void updateCollateIcon();
    // Builds the pages; nullopt when the user cancelled.
    std::optional<report::PreparedReport> build();
    // The pages the range names, or nullopt after telling the user what is wrong.
    std::optional<QList<int>> checkedPages(const PrintSelection &selection, bool forPrinting);

    // Remembered for the program run.
    QString m_lastPrinter;               // empty: the system's current one
    bool m_collateChoice = false;
    bool m_openAfterChoice = true;
    QString m_exportFolder;
    // Settings.
    int m_zoom = 100;
    int m_zoomMode = 0;
    bool m_placed = false;               // shown at least once, so its size is its own

    // The report being shown.
    std::optional<report::ReportTemplate> m_template;
    report::ReportSources m_sources;
    QHash<QString, QImage> m_pictures;
    report::PreparedReport m_report;
    QString m_reportName;
    QString m_pdfName;
    QString m_jobTitle;
    std::function<void(const QString &)> m_openFile;
    std::function<QStringList()> m_printerNames;
    std::function<QString()> m_currentPrinter;

    QPointer<QWidget> m_main;
    ReportPreview *m_preview = nullptr;
    QComboBox *m_printer = nullptr;
    QSpinBox *m_copies = nullptr;
    QCheckBox *m_collate = nullptr;
    QRadioButton *m_allPages = nullptr;
    QRadioButton *m_rangeOption = nullptr;
    QLineEdit *m_range = nullptr;
    QComboBox *m_subset = nullptr;
    QCheckBox *m_reverse = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_export = nullptr;
    QCheckBox *m_openAfter = nullptr;
    QSlider *m_pageSlider = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QToolButton *m_wholePage = nullptr;
    QToolButton *m_pageWidth = nullptr;
    QSlider *m_zoomSlider = nullptr;
};

} // namespace hv
