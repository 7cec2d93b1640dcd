#pragma once

#include "notifications/NotificationStore.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextCharFormat;
class QLabel;
class QTextEdit;
class QToolBar;

namespace hv {

class FieldHighlighter;

// "Edycja Powiadomienia": the subject and the formatted body of one
// notification, with the field codes the message is filled from.
class TForm_EdycjaPowiadomienia : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_EdycjaPowiadomienia(QWidget *parent = nullptr);
    ~TForm_EdycjaPowiadomienia() override;

    // Reads the row into the window; false (the user told) when it cannot.
    bool open(qint64 id);
    const NotificationDefinition &definition() const { return m_definition; }

    bool isModified() const;

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QTextEdit *body() const { return m_body; }
    // Under the body: the message goes out as plain text (no pictures, links with their addresses).
    QLabel *plainTextNoteLabel() const { return m_plainTextNote; }
    static QString plainTextNote();
    QToolBar *editBar() const { return m_editBar; }
    QToolBar *formatBar() const { return m_formatBar; }
    QMenu *fieldMenu() const { return m_fieldMenu; }
    FieldHighlighter *highlighter() const { return m_highlighter; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The tool bar action of this object name.
    QAction *action(const QString &name) const;

    // The context menu of the subject or the body, its items enabled as
    // things stand now; the caller shows it.
    QMenu *contextMenuFor(QWidget *field, const QPoint &globalPos);

    // Saves as "OK" does; false (the user told) when the database refused.
    bool save();

public slots:
    void accept() override;
    void reject() override;

private:
    void buildEditBar();
    void buildFormatBar();
    void buildFieldMenu();
    QAction *addTool(QToolBar *bar, const QString &name, const QString &text, const QKeySequence &key,
                     bool checkable = false);
    void showFieldMenu(QWidget *target, const QPoint &globalPos);
    void insertField(const QString &code);
    void showContextMenu(QWidget *field, const QPoint &pos);

    void mergeFormat(const QTextCharFormat &format);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void insertPicture();
    void toggleList(int style);
    void chooseTextColour();
    void chooseBackground();
    void setAlignment(Qt::Alignment alignment);
    void editHyperlink();
    void indent(int step);
    void showCharFormat();
    void showBlockFormat();
    void updateFieldTool();
    void updatePaste();

    NotificationStore m_store;
    NotificationDefinition m_definition;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_subject = nullptr;
    QTextEdit *m_body = nullptr;
    QLabel *m_plainTextNote = nullptr;
    QToolBar *m_editBar = nullptr;
    QToolBar *m_formatBar = nullptr;
    QMenu *m_fieldMenu = nullptr;
    QPointer<QMenu> m_contextMenu;
    QPointer<QWidget> m_fieldTarget;   // where a field chosen from the menu goes
    FieldHighlighter *m_highlighter = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_subjectChanged = false;
};

} // namespace hv
