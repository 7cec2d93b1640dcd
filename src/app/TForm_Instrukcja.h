#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace hv {

// "Instrukcja": the guide shipped with the program (HTML), read in a window of
// the program's own, beside the work (not modal). Links inside the guide move
// in it; web links go to the browser.
class TForm_Instrukcja : public QDialog
{
    Q_OBJECT
public:
    using LinkOpener = std::function<void(const QUrl &url)>;
    explicit TForm_Instrukcja(LinkOpener openOutside, QWidget *parent = nullptr);

    // Shows the guide file and brings the window up; false (nothing shown)
    // when the file cannot be read.
    bool showGuide(const QString &path);

    QTextBrowser *browser() const { return m_browser; }
    QLineEdit *findField() const { return m_find; }
    QLabel *findResult() const { return m_findResult; }
    QToolButton *backButton() const { return m_back; }

    // Finds the typed text from the cursor on (backwards: upwards), wrapping
    // round once; false when the guide does not hold it.
    bool findNext(bool backwards = false);

private:
    void followLink(const QUrl &url);

    LinkOpener m_openOutside;
    QTextBrowser *m_browser = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_findResult = nullptr;
    QToolButton *m_back = nullptr;
};

} // namespace hv
