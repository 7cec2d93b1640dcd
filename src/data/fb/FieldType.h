#pragma once

#include <QString>

namespace hv::fb {

enum class FieldType { Integer, SmallInt, BigInt, Money /* numeric scale 4 */, Numeric /* other scale */, Date, String, Blob, Other };

struct FieldInfo
{
    QString name;
    FieldType type = FieldType::Other;
    int size = 0;          // characters for text columns
    int scale = 0;         // decimals of exact numerics (positive: 4 for numeric(18,4))
    bool required = false; // NOT NULL
    int blobSubType = 0;   // blobs: 1 = text (read as QString), otherwise binary
};

} // namespace hv::fb
