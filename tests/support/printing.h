#pragma once

// What GoogleTest prints of our values and table cases: readable text instead of byte dumps,
// so that a failure says which case and what it compared.

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << (date.isNull() ? std::string("(no date)") : date.toString(Qt::ISODate).toStdString());
}
QT_END_NAMESPACE

namespace testsupport {

// The name generator of a table whose cases carry their own `name`, for INSTANTIATE_TEST_SUITE_P.
struct NameOfCase
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
};

// A date as a case name takes: 20180401.
inline std::string nameOf(const QDate &date)
{
    return date.isNull() ? std::string("nodate") : date.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

} // namespace testsupport
