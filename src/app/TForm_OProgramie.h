#pragma once

#include <QDialog>

class QLabel;

namespace hv {

// "O Programie": the program's description, its version and its icon.
class TForm_OProgramie : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_OProgramie(QWidget *parent = nullptr);

    QString titleText() const;
    QString versionText() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
};

} // namespace hv
