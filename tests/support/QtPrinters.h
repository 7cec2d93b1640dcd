/*
 * Overloads that GoogleTest calls when it prints a Qt value in a failed assertion. They stand in
 * the global namespace, as the Qt types do, because GoogleTest finds them by argument-dependent
 * lookup.
 */
#pragma once

// Readable GoogleTest output for Qt values (QString would print as a byte dump).
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

// An invalid date would otherwise print as empty text.
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}

inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << "QByteArray(" << b.toHex(' ').toStdString() << ')';
}
