#pragma once

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace hv::report {

// A template as read from its file. Every length is in millimetres; object
// positions are relative to the top left corner of their band.

enum class BandKind {
    Title,        // once, at the top of the first page
    PageHeader,   // top of every page
    GroupHeader,  // before the next data band; repeated on every page of the group
    Data,         // once per row of its dataset
    GroupFooter,  // after the group's rows
    Summary,      // once, after everything else
    PageFooter,   // bottom of every page
};

enum class ObjectKind { Text, Line, Picture };

struct Frame
{
    bool left = false, top = false, right = false, bottom = false;
    double widthMm = 0.2;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    int line = 0;                       // line in the template file, for messages
    QRectF rectMm;                      // text and picture
    QLineF lineMm;                      // line
    double penMm = 0.2;                 // line
    QColor color = Qt::black;           // text and line
    // text
    QString markup;                     // with [..] and <b> <i> <u> <br/>
    QString fontFamily;                 // empty: the template's
    double fontSize = 0;                // points; 0: the template's
    bool bold = false, italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    bool grows = false;
    Frame frame;
    QColor fill;                        // invalid: no fill
    QString format;                     // display format of fields
    // picture
    QString pictureFile;                // relative to the template's folder
    QString pictureName;                // handed by the caller
};

struct Band
{
    BandKind kind = BandKind::Data;
    int line = 0;
    double heightMm = 0;
    bool grows = false;
    QString dataset;                    // data band
    QString condition;                  // group header: a new group when its text changes
    bool newPage = false;               // group header: each group on a new page
    QVector<ReportObject> objects;
};

struct ReportTemplate
{
    QString fileName;
    QString title;                     // the document's name, with [..] like a text; empty: the file's name
    QSizeF pageMm{210, 297};
    QMarginsF marginsMm{15, 15, 15, 15};
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    QVector<Band> bands;               // in file order
};

} // namespace hv::report
