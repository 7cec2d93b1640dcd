// libFuzzer target: any bytes as a holiday script file must neither crash nor
// hang the evaluator. Not part of the normal build; from the repository root:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//     -Isrc $(pkg-config --cflags Qt6Core) fuzz/zevirevade_fuzz.cpp \
//     src/calendar/Zevirevade.cpp src/calendar/ZevirevadeFunctions.cpp src/calendar/TextLines.cpp \
//     $(pkg-config --libs Qt6Core) -o /tmp/zevirevade_fuzz
//   mkdir -p /tmp/zevirevade_corpus && cp resources/HolidaysMove.txt /tmp/zevirevade_corpus/
//   nice /tmp/zevirevade_fuzz -timeout=5 -max_len=4096 -dict=fuzz/zevirevade.dict /tmp/zevirevade_corpus
//
// Inputs that once failed are kept as cases in tests/calendar/zevirevade_test.cpp (ZevirevadeHostile).
#include "calendar/TextLines.h"
#include "calendar/Zevirevade.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines = hv::decodeTextLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (QString &line : lines)
        line.replace(QLatin1String("<year>"), QLatin1String("2025"));
    QStringList output;
    hv::Zevirevade::run(lines, output);
    return 0;
}
